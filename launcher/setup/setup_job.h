#pragma once
// The job the setup's processes run in (launcher/temp_root/root_job.h): made
// for the drive's root before disk1\setup.exe runs, then followed until no
// process of it is left. This is the wait for the whole setup: setup.exe,
// the engine it hands over to and whatever the engine leaves running (its
// self-deleting helper), without a window to catch.
//
// Each process is opened as soon as the job reports it new, so even one that
// lives a millisecond still gives its exit code. The job never ends a
// process: it has no kill-on-close limit, so a launcher that is killed
// leaves its setup running (and the job, with its name, lets the next
// launcher see that).
#include <windows.h>
#include <stddef.h>

#include "launcher/temp_root/root_job.h"

// How one process of the setup ended, or that it runs on as the user's.
struct SetupProcessEnd {
  DWORD id = 0;
  const char* imageName = "?";  // "SETUP.EXE"; "?" when unknown
  bool codeKnown = false;       // false: the process could not be opened in time
  DWORD code = 0;
  bool runsOn = false;          // still running, from outside the setup's places
};

// Room for one process's end as the log says it.
constexpr size_t kProcessEndTextSize = MAX_PATH + 64;

// "SETUP.EXE (pid 12) ended with exit code 0", "? (pid 12) ended; its exit
// code cannot be read", or "MirvoRun.exe (pid 12) runs on: started by the
// setup, not part of it".
void FormatProcessEnd(const SetupProcessEnd& end, char (&text)[kProcessEndTextSize]);

using SetupProcessEndReport = void (*)(void* context, const SetupProcessEnd& end);

// What the whole setup came to.
struct SetupJobResult {
  int processes = 0;       // processes that ended in the job
  bool anyFailed = false;  // one of them ended with an exit code other than 0
};

class SetupJob {
 public:
  SetupJob() = default;
  // Closes the launcher's handles; the processes run on.
  ~SetupJob();
  SetupJob(const SetupJob&) = delete;
  SetupJob& operator=(const SetupJob&) = delete;

  // Makes the job of the drive's root, with the completion port that tells
  // of its processes. False where no job can be had (no job calls on this
  // platform, or the platform refuses one). A name that exists already and
  // does not go within a second is someone else's (a job nobody should trust
  // to hold this setup, or an object of another kind): the setup then runs
  // in a job without a name.
  // folder: where the setup runs from (its temporary root, or a layout);
  // drive: whose root's name the job takes, -1 for a job without a name.
  bool Create(const char* folder, int drive);
  // The job's name ("" for a job without one).
  const char* Name() const { return name_; }

  // Puts a process into the job (best started suspended, so that nothing it
  // starts escapes) and follows it from here. False when the job refuses it:
  // a launcher that runs in a job which forbids another (Windows 7 and
  // earlier).
  bool Assign(HANDLE process, DWORD id);

  // Waits until no process of the setup is left in the job: none at all, or
  // only programs that run from outside the setup's places (SetupPlaces: the
  // application the setup started for the user). report (may be null) hears
  // of each process's end, in the order the job tells them, and then of each
  // process that runs on.
  SetupJobResult WaitUntilEmpty(SetupProcessEndReport report, void* context);

 private:
  // Processes followed by handle; the rest (a setup of more than this many
  // processes) are still waited for, by the job, but their codes are not read.
  // The table lives on the heap: on the stack, beside the command line, it
  // would pass the 4 KB a frame may take without a stack probe, which the
  // launcher, linked without the C runtime, does not carry.
  static constexpr int kFollowedProcesses = 32;
  struct Followed {
    DWORD id;
    HANDLE process;  // null: could not be opened
    bool reported;
    char name[MAX_PATH];
  };

  HANDLE CreateNamed(int drive);
  void Follow(DWORD id, HANDLE process);
  Followed* Find(DWORD id);
  // The process of this id ended (the job said so): its end is reported once.
  void Ended(DWORD id);
  // Whether only the user's programs are left: every followed process that
  // still runs is known to run from outside the setup's places. The job is
  // asked first, which follows the processes its notices may have missed.
  bool OnlyTheUsersLeft();
  void Report(const SetupProcessEnd& end);

  JobCalls calls_ = {};
  HANDLE job_ = nullptr;
  HANDLE port_ = nullptr;
  char name_[kRootJobNameSize] = {};
  Followed* followed_ = nullptr;  // kFollowedProcesses of them
  int followedCount_ = 0;
  bool someNotFollowed_ = false;  // the table was full or a process could not be opened
  SetupPlaces* places_ = nullptr;
  SetupProcessEndReport report_ = nullptr;
  void* context_ = nullptr;
  SetupJobResult result_;
};
