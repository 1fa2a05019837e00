#pragma once
// Starting disk1\setup.exe from the expanded tree and waiting for the whole
// setup. Where the platform gives the launcher a job (the NT family from
// Windows 2000 on), the setup runs in the job of its temporary root, and the
// wait lasts until no process of it is left: setup.exe, the engine and
// whatever the engine leaves running. Elsewhere (the 9x family, NT 4, a
// launcher inside a job that forbids another) the wait is the window wait:
// for the setup program, then for the engine's window and the process that
// owns it. What becomes of the files afterwards is the run's to decide, from
// what this reports.
#include <windows.h>
#include <stddef.h>

#include "launcher/payload/distributive.h"

// The size of the buffer a setup command line with arguments is built in:
// the program's path, one space and the arguments must fit with the
// terminator. Far more than an engine's switches need (a response file and a
// log file with their paths), and well inside what CreateProcessA takes.
constexpr size_t kSetupCommandLineSize = 2048;

// True when "X:\~mirvo.tmp\disk1\setup.exe <arguments>" fits that buffer, or
// with folder (not null) the same from that folder.
bool SetupCommandLineFits(const char* arguments, const char* folder = nullptr);

// How far a setup run got.
enum class SetupRunResult {
  kSetupEnded,        // no process of the setup's job is left: nothing runs from the files
  kEngineEnded,       // the engine's process ended (window wait): the same
  kNotStarted,        // the setup program could not be started: nothing runs from them
  kElevationRefused,  // the elevation the platform required was refused: the same
  kEngineNotFound,    // no engine window within the looks (window wait): the engine may
                      // still need them
  kEngineNotWatched,  // its process could not be identified or opened: the same
};

// The moments of a run, for a caller that records them, with their detail:
// kSetupStarted, kSetupStartedElevated: the command line; kFollowedInJob:
// which job ("the job Global\MirvoDst.TempRoot.C.Job"); kNoJob: why; kProcessEnded: the
// process's end ("SETUP.EXE (pid 12) ended with exit code 0"); the others "".
enum class SetupStep {
  kSetupStarted,
  kSetupStartedElevated,  // through the shell's "runas" after CreateProcess's 740
  kElevationRefused,      // the user said no (1223)
  kFollowedInJob,
  kProcessEnded,
  kNoJob,                 // the window wait follows
  kSetupEnded,            // the setup program ended (window wait)
  kEngineFound,
};
using SetupStepReport = void (*)(void* context, SetupStep step, const char* detail);

// What the setup came to.
struct SetupEnd {
  // kSetupEnded: a process of the setup ended with an exit code other than 0
  // (each one's code is reported with kProcessEnded).
  bool anyFailed = false;
  // kEngineEnded: the engine's exit code, where the launcher may read it.
  bool engineCodeKnown = false;
  DWORD engineCode = 0;
};

// Starts the setup program of root's expanded tree with the arguments
// appended after one space (none when arguments is ""), passed exactly as
// they stand, and waits for the whole setup; report (may be null) hears of
// each step, with context. Callers check SetupCommandLineFits first:
// arguments that do not fit are refused as kNotStarted without starting
// anything. *end (may be null) tells the setup's verdict. Nothing is shown
// and nothing removed here.
SetupRunResult RunSetupWithArguments(const Distributive& root, const char* arguments,
                                     SetupStepReport report, void* context,
                                     SetupEnd* end = nullptr);

// The same from a folder that holds a layout (/SOURCE): <folder>\disk1\setup.exe,
// in quotes when the folder's path holds a blank. Its job has no name (the
// name belongs to a temporary root), and the layout folder is where the
// setup's own programs run from.
SetupRunResult RunSetupFromFolder(const char* folder, const char* arguments,
                                  SetupStepReport report, void* context,
                                  SetupEnd* end = nullptr);
