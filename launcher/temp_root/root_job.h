#pragma once
// The job object a temporary root's setup runs in. Every process that
// disk1\setup.exe starts, and every process those start, belongs to it, so
// the launcher follows the whole setup by the job rather than by a window,
// and a later launcher can tell by the job's name whether a setup still runs
// from that root (its launcher may have been killed).
//
// Jobs exist on the NT family from Windows 2000 on. Kernel32 of the 9x family
// and of NT 4 lacks their calls, and an import it cannot resolve would keep
// the launcher from starting there, so every call is looked up at run time.
#include <windows.h>
#include <stddef.h>

// Room for the name of a root's job: "Global\MirvoDst.TempRoot.C.Job".
constexpr size_t kRootJobNameSize = 32;

// The job's name for drive index 0 (A:) .. 25 (Z:). On the NT family it
// lives in the global namespace, so a launcher of another session sees it.
void FormatRootJobName(int drive, bool global, char (&out)[kRootJobNameSize]);

// The job calls, found in kernel32.
struct JobCalls {
  HANDLE(WINAPI* createJob)(LPSECURITY_ATTRIBUTES, LPCSTR);
  HANDLE(WINAPI* openJob)(DWORD, BOOL, LPCSTR);
  BOOL(WINAPI* assign)(HANDLE, HANDLE);
  BOOL(WINAPI* query)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD, LPDWORD);
  BOOL(WINAPI* set)(HANDLE, JOBOBJECTINFOCLASS, LPVOID, DWORD);
  HANDLE(WINAPI* createPort)(HANDLE, HANDLE, ULONG_PTR, DWORD);
  BOOL(WINAPI* takeNotice)(HANDLE, LPDWORD, PULONG_PTR, LPOVERLAPPED*, DWORD);
  // Windows XP and later; null before (a process found by id is then taken
  // as the job's without asking).
  BOOL(WINAPI* isProcessInJob)(HANDLE, HANDLE, PBOOL);
  // Windows Vista and later; null before (the name then comes from the
  // process list).
  BOOL(WINAPI* queryImageName)(HANDLE, DWORD, LPSTR, PDWORD);
};

// False where no job can be had: the 9x family, or a kernel32 without the
// calls (NT 4).
bool LoadJobCalls(JobCalls& calls);

// Opens the root's job of this drive for asking which processes it holds.
// Null when there is none (or the name belongs to something that is not a
// job); *deniedExists is then true when a job of that name exists but may
// not be opened (another user's), which must count as a running setup.
HANDLE OpenRootJob(const JobCalls& calls, int drive, bool* deniedExists);

// The processes in a job when it was asked, as many as fit.
constexpr DWORD kListedJobProcesses = 16;
struct JobProcessList {
  DWORD count = 0;   // processes in the job
  DWORD listed = 0;  // of them in ids (at most kListedJobProcesses)
  DWORD ids[kListedJobProcesses] = {};
};
// False when the job cannot tell.
bool ListJobProcesses(const JobCalls& calls, HANDLE job, JobProcessList* list);

// The full path of a process's image, in its long form; false when the
// platform cannot tell (yet: a process that has just been made does not tell
// it under Wine).
bool ProcessImagePath(const JobCalls& calls, HANDLE process, char (&path)[MAX_PATH]);

// The file name of a process's image without its folder ("SETUP.EXE"), from
// its handle (may be null) or else from the process list by id; "?" when
// neither tells.
void ProcessImageName(const JobCalls& calls, HANDLE process, DWORD id, char (&name)[MAX_PATH]);

// Where a setup's own programs run from: its temporary root (or layout), and the
// temporary folder, where engines unpack themselves, their support files and
// their self-deleting helper. A program of the job that runs from anywhere
// else is one the setup started for the user as its last act (the
// application it installed, its background runner, the viewer of its
// Readme): it is the user's from then on, and neither the launcher's wait nor
// a later launcher's check waits for it.
class SetupPlaces {
 public:
  // folder: where the setup runs from (its temporary root, or a layout).
  explicit SetupPlaces(const char* folder);
  // True for an image path below one of the places (letter case aside).
  bool Holds(const char* imagePath) const;

 private:
  char root_[MAX_PATH] = {};  // "C:\~mirvo.tmp\"
  char temp_[MAX_PATH] = {};  // the temporary folder, long form, with its backslash
};

enum class ProcessPlace {
  kUnknown,    // its image cannot be told (yet): it counts as the setup's
  kSetup,      // it runs from the setup's places
  kElsewhere,  // it runs from anywhere else: the user's
};
ProcessPlace PlaceOf(const JobCalls& calls, const SetupPlaces& places, HANDLE process);
