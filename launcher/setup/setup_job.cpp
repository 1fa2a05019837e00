#include "launcher/setup/setup_job.h"

#include "common/bounded_text.h"

namespace {

// The key the job's notices carry on its port.
constexpr ULONG_PTR kJobKey = 0x4D4A4F42;  // "MJOB"
// The notices on a port are not guaranteed: when it has been quiet this long
// the job itself is asked what it holds.
constexpr DWORD kQuietAskMs = 250;
// How long a job name that exists is waited for to go: 10 times 100 ms.
constexpr int kNameAttempts = 10;
constexpr DWORD kNameAttemptPauseMs = 100;

// The rights a process is opened with to wait for it and read its code: the
// full query right, else the limited one (Vista and later, for a process of
// higher integrity), else only the wait.
HANDLE OpenForItsEnd(DWORD id) {
  constexpr DWORD kQueryLimited = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION
  const DWORD rights[] = {SYNCHRONIZE | PROCESS_QUERY_INFORMATION, SYNCHRONIZE | kQueryLimited,
                          SYNCHRONIZE};
  for (DWORD right : rights) {
    HANDLE process = OpenProcess(right, FALSE, id);
    if (process != nullptr) return process;
  }
  return nullptr;
}

bool NameRefused(DWORD error) {
  return error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_PATHNAME ||
         error == ERROR_INVALID_NAME;
}

}  // namespace

void FormatProcessEnd(const SetupProcessEnd& end, char (&text)[kProcessEndTextSize]) {
  // A name too long for the line is cut rather than the line lost.
  if (end.codeKnown) {
    if (!BoundedFormat(text, sizeof text, "%s (pid %lu) ended with exit code %lu", end.imageName,
                       end.id, end.code))
      BoundedFormat(text, sizeof text, "? (pid %lu) ended with exit code %lu", end.id, end.code);
  } else if (!BoundedFormat(text, sizeof text, "%s (pid %lu) ended; its exit code cannot be read",
                            end.imageName, end.id)) {
    BoundedFormat(text, sizeof text, "? (pid %lu) ended; its exit code cannot be read", end.id);
  }
}

SetupJob::~SetupJob() {
  for (int i = 0; i < followedCount_; ++i)
    if (followed_[i].process != nullptr) CloseHandle(followed_[i].process);
  if (port_ != nullptr) CloseHandle(port_);
  if (job_ != nullptr) CloseHandle(job_);
}

// A job that has just lost its last process is still there for a moment
// (the platform frees it with that process's object): a name taken so is
// asked for again a few times before it counts as someone else's.
HANDLE SetupJob::CreateNamed(int drive) {
  for (int attempt = 1;; ++attempt) {
    FormatRootJobName(drive, true, name_);
    SetLastError(ERROR_SUCCESS);
    HANDLE job = calls_.createJob(nullptr, name_);
    if (job == nullptr && NameRefused(GetLastError())) {
      FormatRootJobName(drive, false, name_);
      SetLastError(ERROR_SUCCESS);
      job = calls_.createJob(nullptr, name_);
    }
    if (job == nullptr) return nullptr;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return job;
    CloseHandle(job);
    if (attempt == kNameAttempts) return nullptr;
    Sleep(kNameAttemptPauseMs);
  }
}

bool SetupJob::Create(int drive) {
  if (job_ != nullptr || !LoadJobCalls(calls_)) return false;
  job_ = CreateNamed(drive);
  if (job_ == nullptr) {
    // The name is someone else's job (one nobody should trust to hold this
    // setup) or another kind of object.
    name_[0] = '\0';
    job_ = calls_.createJob(nullptr, nullptr);
    if (job_ == nullptr) return false;
  }
  // No limits at all: above all no kill-on-close, and no breakaway, so that
  // everything the setup starts stays in the job.
  port_ = calls_.createPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (port_ != nullptr) {
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association = {};
    association.CompletionKey = reinterpret_cast<PVOID>(kJobKey);
    association.CompletionPort = port_;
    if (!calls_.set(job_, JobObjectAssociateCompletionPortInformation, &association,
                    sizeof association)) {
      // The job is still asked at intervals.
      CloseHandle(port_);
      port_ = nullptr;
    }
  }
  return true;
}

bool SetupJob::Assign(HANDLE process, DWORD id) {
  if (job_ == nullptr || !calls_.assign(job_, process)) return false;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    copy = nullptr;
  Follow(id, copy);
  return true;
}

SetupJob::Followed* SetupJob::Find(DWORD id) {
  for (int i = 0; i < followedCount_; ++i)
    if (followed_[i].id == id) return &followed_[i];
  return nullptr;
}

void SetupJob::Follow(DWORD id, HANDLE process) {
  if (Find(id) != nullptr || followedCount_ == kFollowedProcesses) {
    if (process != nullptr) CloseHandle(process);
    return;
  }
  if (process == nullptr) {
    process = OpenForItsEnd(id);
    // An id asked for late may already name another program: only a process
    // of this job is followed, where the platform can tell.
    BOOL inJob = TRUE;
    if (process != nullptr && calls_.isProcessInJob != nullptr &&
        calls_.isProcessInJob(process, job_, &inJob) && !inJob) {
      CloseHandle(process);
      return;
    }
  }
  Followed& followed = followed_[followedCount_++];
  followed.id = id;
  followed.process = process;
  followed.reported = false;
  ProcessImageName(calls_, process, id, followed.name);
}

void SetupJob::Report(const SetupProcessEnd& end) {
  ++result_.processes;
  if (end.codeKnown && end.code != 0) result_.anyFailed = true;
  if (report_ != nullptr) report_(context_, end);
}

void SetupJob::Ended(DWORD id) {
  Followed* followed = Find(id);
  SetupProcessEnd end;
  end.id = id;
  if (followed != nullptr) {
    if (followed->reported) return;
    followed->reported = true;
    // The job's notice comes as the process ends; its code is final once
    // its handle is signalled.
    if (followed->process != nullptr &&
        WaitForSingleObject(followed->process, INFINITE) == WAIT_OBJECT_0) {
      end.codeKnown = GetExitCodeProcess(followed->process, &end.code) != FALSE;
    }
    // A process opened the moment it was made may not have told its image
    // yet; an ended one still does.
    if (lstrcmpA(followed->name, "?") == 0)
      ProcessImageName(calls_, followed->process, id, followed->name);
    end.imageName = followed->name;
  }
  if (!end.codeKnown) end.code = 0;
  Report(end);
}

bool SetupJob::AskedEmpty() {
  JobProcessList list;
  if (!ListJobProcesses(calls_, job_, &list)) {
    // Without the list, the count alone.
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    return calls_.query(job_, JobObjectBasicAccountingInformation, &accounting,
                        sizeof accounting, nullptr) &&
           accounting.ActiveProcesses == 0;
  }
  for (DWORD i = 0; i < list.listed; ++i) Follow(list.ids[i], nullptr);
  return list.count == 0;
}

SetupJobResult SetupJob::WaitUntilEmpty(SetupProcessEndReport report, void* context) {
  report_ = report;
  context_ = context;
  result_ = SetupJobResult{};
  if (job_ == nullptr) return result_;
  for (bool empty = false; !empty;) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    const bool noticed =
        port_ != nullptr && calls_.takeNotice(port_, &message, &key, &detail, kQuietAskMs);
    if (!noticed) {
      if (port_ == nullptr) Sleep(kQuietAskMs);
      empty = AskedEmpty();
      continue;
    }
    if (key != kJobKey) continue;
    // The notices of processes carry the process id where an overlapped
    // structure would be.
    const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
    switch (message) {
      case JOB_OBJECT_MSG_NEW_PROCESS:
        Follow(id, nullptr);
        break;
      case JOB_OBJECT_MSG_EXIT_PROCESS:
      case JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS:
        Ended(id);
        break;
      case JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO:
        empty = true;
        break;
      default:
        break;
    }
  }
  // Processes whose end the notices did not tell. The job is empty, so each
  // has ended; one still running was never the job's (an id taken over).
  for (int i = 0; i < followedCount_; ++i) {
    Followed& followed = followed_[i];
    if (followed.reported) continue;
    if (followed.process != nullptr && WaitForSingleObject(followed.process, 0) == WAIT_TIMEOUT) {
      followed.reported = true;
      continue;
    }
    Ended(followed.id);
  }
  return result_;
}
