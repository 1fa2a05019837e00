#include "launcher/temp_root/orphan_check.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "launcher/temp_root/native_files.h"
#include "launcher/temp_root/root_job.h"
#include "launcher/temp_root/temp_root.h"

namespace {

// The job's processes that belong to the setup (not the application it
// started for the user), described: "<root>: NAME (pid N), NAME (pid N), and
// 3 more". False when there is none. A description cut short still names
// the first.
bool DescribeSetupProcesses(const JobCalls& calls, int drive, const JobProcessList& list,
                            char (&running)[kOrphanDescriptionSize]) {
  char root[kTempRootLength + 1];
  FormatTempRoot(drive, root);
  const SetupPlaces places(root);
  BoundedFormat(running, sizeof running, "a setup still runs from %s:", root);
  DWORD named = 0;
  bool cut = false;
  for (DWORD i = 0; i < list.listed; ++i) {
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, list.ids[i]);
    if (process == nullptr) process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, list.ids[i]);
    // One that cannot be told counts as the setup's.
    const bool users = process != nullptr &&
                       PlaceOf(calls, places, process) == ProcessPlace::kElsewhere;
    char name[MAX_PATH];
    if (!users) ProcessImageName(calls, process, list.ids[i], name);
    if (process != nullptr) CloseHandle(process);
    if (users) continue;
    char one[MAX_PATH + 32];
    BoundedFormat(one, sizeof one, "%s %s (pid %lu)", named == 0 ? "" : ",", name, list.ids[i]);
    ++named;
    if (!cut && !BoundedAppend(running, one)) cut = true;
  }
  // Those past the list are not known to be the user's.
  const DWORD unlisted = list.count - list.listed;
  if (unlisted != 0 && !cut) {
    char more[32];
    BoundedFormat(more, sizeof more, "%s %lu more", named == 0 ? "" : ", and", unlisted);
    BoundedAppend(running, more);
  }
  return named != 0 || unlisted != 0;
}

}  // namespace

bool RootSetupRuns(int drive, char (&running)[kOrphanDescriptionSize]) {
  running[0] = '\0';
  JobCalls calls;
  if (!LoadJobCalls(calls)) return false;
  char root[kTempRootLength + 1];
  FormatTempRoot(drive, root);
  bool denied = false;
  OwnedHandle job(OpenRootJob(calls, drive, &denied));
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
  if (list.count == 0 || !DescribeSetupProcesses(calls, drive, list, running)) {
    running[0] = '\0';
    return false;
  }
  return true;
}
