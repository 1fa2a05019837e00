#include "launcher/temp_root/orphan_check.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "launcher/temp_root/root_job.h"
#include "launcher/temp_root/temp_root.h"

namespace {

// Closes the job when the check is over.
class JobHandle {
 public:
  explicit JobHandle(HANDLE job) : job_(job) {}
  ~JobHandle() {
    if (job_ != nullptr) CloseHandle(job_);
  }
  JobHandle(const JobHandle&) = delete;
  JobHandle& operator=(const JobHandle&) = delete;
  HANDLE Get() const { return job_; }

 private:
  HANDLE job_;
};

// "<root>: NAME (pid N), NAME (pid N), and 3 more"; a description cut short
// still names the first.
void Describe(const JobCalls& calls, const char* root, const JobProcessList& list,
              char (&running)[kOrphanDescriptionSize]) {
  BoundedFormat(running, sizeof running, "a setup still runs from %s:", root);
  for (DWORD i = 0; i < list.listed; ++i) {
    char name[MAX_PATH];
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, list.ids[i]);
    ProcessImageName(calls, process, list.ids[i], name);
    if (process != nullptr) CloseHandle(process);
    char one[MAX_PATH + 32];
    BoundedFormat(one, sizeof one, "%s %s (pid %lu)", i == 0 ? "" : ",", name, list.ids[i]);
    if (!BoundedAppend(running, one)) return;
  }
  if (list.count > list.listed) {
    char more[32];
    BoundedFormat(more, sizeof more, ", and %lu more", list.count - list.listed);
    BoundedAppend(running, more);
  }
}

}  // namespace

bool RootSetupRuns(int drive, char (&running)[kOrphanDescriptionSize]) {
  running[0] = '\0';
  JobCalls calls;
  if (!LoadJobCalls(calls)) return false;
  char root[kTempRootLength + 1];
  FormatTempRoot(drive, root);
  bool denied = false;
  JobHandle job(OpenRootJob(calls, drive, &denied));
  if (denied) {
    BoundedFormat(running, sizeof running,
                  "a setup of another user may still run from %s (its job cannot be opened)",
                  root);
    return true;
  }
  if (job.Get() == nullptr) return false;
  JobProcessList list;
  if (!ListJobProcesses(calls, job.Get(), &list)) {
    // A job that cannot say what it holds may hold a setup.
    BoundedFormat(running, sizeof running,
                  "a setup may still run from %s (its job cannot list its processes)", root);
    return true;
  }
  if (list.count == 0) return false;
  Describe(calls, root, list, running);
  return true;
}
