#include "launcher/setup/setup_job.h"

#include <new>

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
// How long a process the job reported ended may take to be signalled.
constexpr DWORD kEndedProcessWaitMs = 5000;

// The rights a process is opened with to wait for it and read its code: the
// full query right, else the limited one (Vista and later, for a process of
// higher integrity), else only the wait.
HANDLE OpenForItsEnd(DWORD id) {
  constexpr DWORD kQueryLimited = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION
  // Reading its memory tells its image's path where the platform has no
  // call for it (Windows 2000 and XP).
  const DWORD rights[] = {SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ,
                          SYNCHRONIZE | PROCESS_QUERY_INFORMATION, SYNCHRONIZE | kQueryLimited,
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
  const char* format = end.runsOn      ? "%s (pid %lu) runs on: started by the setup, not part of it"
                       : end.codeKnown ? "%s (pid %lu) ended with exit code %lu"
                                       : "%s (pid %lu) ended; its exit code cannot be read";
  // A name too long for the line gives way to "?" rather than the line being lost.
  if (!BoundedFormat(text, sizeof text, format, end.imageName, end.id, end.code))
    BoundedFormat(text, sizeof text, format, "?", end.id, end.code);
}

SetupJob::~SetupJob() {
  for (int i = 0; i < followedCount_; ++i)
    if (followed_[i].process != nullptr) CloseHandle(followed_[i].process);
  if (port_ != nullptr) CloseHandle(port_);
  if (job_ != nullptr) CloseHandle(job_);
  delete[] followed_;
  delete places_;
}

// A job that has just lost its last process is still there for a moment
// (the platform frees it with that process's object): a name taken so is
// asked for again a few times before it counts as someone else's. A job of
// the name that still holds processes is not waited for.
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
    // One that still holds processes (the application an earlier setup
    // started runs on in it) will not go soon.
    JobProcessList list;
    const bool holdsProcesses = ListJobProcesses(calls_, job, &list) && list.count != 0;
    CloseHandle(job);
    if (holdsProcesses || attempt == kNameAttempts) return nullptr;
    Sleep(kNameAttemptPauseMs);
  }
}

bool SetupJob::Create(const char* folder, int drive) {
  if (job_ != nullptr || !LoadJobCalls(calls_)) return false;
  // Without room to follow its processes, the job would only tell when the
  // setup ended, not how: the window wait is no worse.
  followed_ = new (std::nothrow) Followed[kFollowedProcesses];
  places_ = new (std::nothrow) SetupPlaces(folder);
  if (followed_ == nullptr || places_ == nullptr) return false;
  job_ = drive >= 0 ? CreateNamed(drive) : nullptr;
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
  if (Find(id) != nullptr) {
    if (process != nullptr) CloseHandle(process);
    return;
  }
  if (followedCount_ == kFollowedProcesses) {
    if (process != nullptr) CloseHandle(process);
    someNotFollowed_ = true;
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
    // A handle that does not come to an end soon is not that process's
    // (an id taken over before it was opened, where the platform could not
    // tell): its code is then not known.
    if (followed->process != nullptr &&
        WaitForSingleObject(followed->process, kEndedProcessWaitMs) == WAIT_OBJECT_0) {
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

bool SetupJob::OnlyTheUsersLeft() {
  // The job is asked each time: a notice of a new process may have been lost.
  JobProcessList list;
  const bool listed = ListJobProcesses(calls_, job_, &list);
  if (listed) {
    if (list.count == 0) return true;
    for (DWORD i = 0; i < list.listed; ++i) Follow(list.ids[i], nullptr);
    if (list.count > list.listed) return false;
  } else {
    // Without the list, the count alone.
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (calls_.query(job_, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                     nullptr) &&
        accounting.ActiveProcesses == 0)
      return true;
  }
  // A process not followed cannot be told apart: only the job's own word
  // that it is empty ends the wait then.
  if (someNotFollowed_) return false;
  for (int i = 0; i < followedCount_; ++i) {
    Followed& followed = followed_[i];
    if (followed.reported) continue;
    // One that could not be opened has ended once the job no longer lists it.
    bool stillListed = !listed;
    for (DWORD j = 0; j < list.listed && !stillListed; ++j) stillListed = list.ids[j] == followed.id;
    const bool ended = followed.process != nullptr
                           ? WaitForSingleObject(followed.process, 0) == WAIT_OBJECT_0
                           : !stillListed;
    if (ended) {
      // Its notice is on its way; its end is told now.
      Ended(followed.id);
      continue;
    }
    // One that cannot be told apart counts as the setup's.
    if (followed.process == nullptr ||
        PlaceOf(calls_, *places_, followed.process) != ProcessPlace::kElsewhere)
      return false;
  }
  return true;
}

SetupJobResult SetupJob::WaitUntilEmpty(SetupProcessEndReport report, void* context) {
  report_ = report;
  context_ = context;
  result_ = SetupJobResult{};
  if (job_ == nullptr) return result_;
  for (bool over = false; !over;) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    const bool noticed =
        port_ != nullptr && calls_.takeNotice(port_, &message, &key, &detail, kQuietAskMs);
    if (!noticed) {
      if (port_ == nullptr) Sleep(kQuietAskMs);
      over = OnlyTheUsersLeft();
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
        over = OnlyTheUsersLeft();
        break;
      case JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO:
        over = true;
        break;
      default:
        break;
    }
  }
  // What is left runs on as the user's, or has ended without its notice
  // having been taken yet.
  for (int i = 0; i < followedCount_; ++i) {
    Followed& followed = followed_[i];
    if (followed.reported) continue;
    if (followed.process != nullptr && WaitForSingleObject(followed.process, 0) == WAIT_TIMEOUT) {
      followed.reported = true;
      SetupProcessEnd end;
      end.id = followed.id;
      if (lstrcmpA(followed.name, "?") == 0)
        ProcessImageName(calls_, followed.process, followed.id, followed.name);
      end.imageName = followed.name;
      end.runsOn = true;
      if (report_ != nullptr) report_(context_, end);
      continue;
    }
    Ended(followed.id);
  }
  return result_;
}
