#include "launcher/temp_root/root_job.h"

#include <tlhelp32.h>

#include "common/bounded_text.h"
#include "common/platform_family.h"
#include "launcher/start/system_library.h"
#include "launcher/temp_root/claim.h"

namespace {

constexpr int kDriveCount = 26;

// The process list of the whole system (kernel32 of Windows 2000 and later).
struct SnapshotCalls {
  HANDLE(WINAPI* snapshot)(DWORD, DWORD);
  BOOL(WINAPI* first)(HANDLE, LPPROCESSENTRY32);
  BOOL(WINAPI* next)(HANDLE, LPPROCESSENTRY32);
};

// The file name after the last backslash.
void CopyFileName(const char* path, char (&name)[MAX_PATH]) {
  const char* file = path;
  for (const char* p = path; *p != '\0'; ++p)
    if (*p == '\\' || *p == '/') file = p + 1;
  if (file[0] == '\0' || !BoundedCopy(name, file)) BoundedCopy(name, "?");
}

// A path in its long form, where the platform can give it: the temporary
// folder may be named in its short form (C:\DOCUME~1\...), an image path
// too when it was started so.
void ToLongForm(char (&path)[MAX_PATH]) {
  using GetLongPathNameFunction = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
  GetLongPathNameFunction getLongPathName = nullptr;
  if (!SystemLibrary::Loaded("kernel32.dll").Find("GetLongPathNameA", getLongPathName)) return;
  char longForm[MAX_PATH];
  const DWORD n = getLongPathName(path, longForm, MAX_PATH);
  if (n != 0 && n < MAX_PATH) BoundedCopy(path, longForm);
}

// Windows 2000 and XP: psapi's module name of the process's image (the
// process opened with the right to read its memory).
bool PathFromPsapi(HANDLE process, char (&path)[MAX_PATH]) {
  using GetModuleFileNameExFunction = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
  const SystemLibrary psapi = SystemLibrary::FromSystemFolder("psapi.dll");
  GetModuleFileNameExFunction getModuleFileNameEx = nullptr;
  if (!psapi.Find("GetModuleFileNameExA", getModuleFileNameEx)) return false;
  const DWORD n = getModuleFileNameEx(process, nullptr, path, MAX_PATH);
  return n != 0 && n < MAX_PATH;
}

bool StartsWithFolder(const char* path, const char* folder) {
  const int length = lstrlenA(folder);
  if (length == 0 || lstrlenA(path) <= length) return false;
  char head[MAX_PATH];
  lstrcpynA(head, path, length + 1);
  return lstrcmpiA(head, folder) == 0;
}

bool NameFromProcessList(DWORD id, char (&name)[MAX_PATH]) {
  const SystemLibrary kernel32 = SystemLibrary::Loaded("kernel32.dll");
  SnapshotCalls calls;
  if (!kernel32.Find("CreateToolhelp32Snapshot", calls.snapshot) ||
      !kernel32.Find("Process32First", calls.first) || !kernel32.Find("Process32Next", calls.next))
    return false;
  HANDLE snapshot = calls.snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = calls.first(snapshot, &entry); more && !found;
       more = calls.next(snapshot, &entry)) {
    if (entry.th32ProcessID != id) continue;
    entry.szExeFile[MAX_PATH - 1] = '\0';
    CopyFileName(entry.szExeFile, name);
    found = true;
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

// The root's claim name with ".Job": both name the same root.
void FormatRootJobName(int drive, bool global, char (&out)[kRootJobNameSize]) {
  char claim[kTempRootClaimNameSize];
  FormatTempRootClaimName(drive, global, claim);
  BoundedCopy(out, claim);
  BoundedAppend(out, ".Job");
}

bool LoadJobCalls(JobCalls& calls) {
  calls = JobCalls{};
  // Wine's kernel32 has the calls whatever version it reports; the 9x family
  // never runs a setup in a job.
  if (!IsNtFamily()) return false;
  const SystemLibrary kernel32 = SystemLibrary::Loaded("kernel32.dll");
  kernel32.Find("IsProcessInJob", calls.isProcessInJob);
  kernel32.Find("QueryFullProcessImageNameA", calls.queryImageName);
  return kernel32.Find("CreateJobObjectA", calls.createJob) &&
         kernel32.Find("OpenJobObjectA", calls.openJob) &&
         kernel32.Find("AssignProcessToJobObject", calls.assign) &&
         kernel32.Find("QueryInformationJobObject", calls.query) &&
         kernel32.Find("SetInformationJobObject", calls.set) &&
         kernel32.Find("CreateIoCompletionPort", calls.createPort) &&
         kernel32.Find("GetQueuedCompletionStatus", calls.takeNotice);
}

HANDLE OpenRootJob(const JobCalls& calls, int drive, bool* deniedExists) {
  *deniedExists = false;
  if (drive < 0 || drive >= kDriveCount) return nullptr;
  char name[kRootJobNameSize];
  FormatRootJobName(drive, true, name);
  HANDLE job = calls.openJob(JOB_OBJECT_QUERY, FALSE, name);
  DWORD error = job == nullptr ? GetLastError() : ERROR_SUCCESS;
  // Where the platform has no global namespace the plain name is machine-wide
  // (as for the root's claim).
  if (job == nullptr && (error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_PATHNAME ||
                         error == ERROR_INVALID_NAME)) {
    FormatRootJobName(drive, false, name);
    job = calls.openJob(JOB_OBJECT_QUERY, FALSE, name);
    error = job == nullptr ? GetLastError() : ERROR_SUCCESS;
  }
  *deniedExists = job == nullptr && error == ERROR_ACCESS_DENIED;
  return job;
}

bool ListJobProcesses(const JobCalls& calls, HANDLE job, JobProcessList* list) {
  *list = JobProcessList{};
  // The list as the platform lays it out: the number assigned, the number
  // listed, then the ids (each a ULONG_PTR, as wide as a DWORD here).
  static_assert(sizeof(ULONG_PTR) == sizeof(DWORD), "a 32-bit program");
  ULONG_PTR ids[2 + kListedJobProcesses] = {};
  // A job with more processes than fit fills what fits and says so.
  if (!calls.query(job, JobObjectBasicProcessIdList, ids, sizeof ids, nullptr) &&
      GetLastError() != ERROR_MORE_DATA)
    return false;
  list->count = static_cast<DWORD>(ids[0]);
  list->listed = static_cast<DWORD>(ids[1]);
  if (list->listed > kListedJobProcesses) list->listed = kListedJobProcesses;
  for (DWORD i = 0; i < list->listed; ++i) list->ids[i] = static_cast<DWORD>(ids[2 + i]);
  if (list->count < list->listed) list->count = list->listed;
  return true;
}

bool ProcessImagePath(const JobCalls& calls, HANDLE process, char (&path)[MAX_PATH]) {
  if (process == nullptr) return false;
  bool found = false;
  if (calls.queryImageName != nullptr) {
    DWORD size = MAX_PATH;
    found = calls.queryImageName(process, 0, path, &size) && size != 0 && size < MAX_PATH;
    if (found) path[size] = '\0';
  } else {
    found = PathFromPsapi(process, path);
  }
  if (found) ToLongForm(path);
  return found;
}

void ProcessImageName(const JobCalls& calls, HANDLE process, DWORD id, char (&name)[MAX_PATH]) {
  char path[MAX_PATH];
  if (ProcessImagePath(calls, process, path)) {
    CopyFileName(path, name);
  } else if (!NameFromProcessList(id, name)) {
    BoundedCopy(name, "?");
  }
}

SetupPlaces::SetupPlaces(const char* folder) {
  // A folder whose path does not fit holds nothing.
  if (BoundedCopy(root_, folder)) {
    ToLongForm(root_);
    const int length = lstrlenA(root_);
    if (length > 0 && root_[length - 1] != '\\' && !BoundedAppend(root_, "\\")) root_[0] = '\0';
  } else {
    root_[0] = '\0';
  }
  const DWORD n = GetTempPathA(MAX_PATH, temp_);
  if (n == 0 || n >= MAX_PATH) {
    temp_[0] = '\0';
    return;
  }
  ToLongForm(temp_);
  const int length = lstrlenA(temp_);
  if (length > 0 && temp_[length - 1] != '\\' && !BoundedAppend(temp_, "\\")) temp_[0] = '\0';
}

bool SetupPlaces::Holds(const char* imagePath) const {
  return StartsWithFolder(imagePath, root_) || StartsWithFolder(imagePath, temp_);
}

ProcessPlace PlaceOf(const JobCalls& calls, const SetupPlaces& places, HANDLE process) {
  char path[MAX_PATH];
  if (!ProcessImagePath(calls, process, path)) return ProcessPlace::kUnknown;
  return places.Holds(path) ? ProcessPlace::kSetup : ProcessPlace::kElsewhere;
}
