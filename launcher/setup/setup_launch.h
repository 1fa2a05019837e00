#pragma once
// Starting disk1\setup.exe from the expanded tree and waiting for the whole
// setup (the setup program, then the engine's process). What becomes of the
// files afterwards is the run's to decide, from what this reports.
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
  kEngineEnded,       // the engine's process ended: nothing runs from the files any more
  kNotStarted,        // the setup program could not be started: nothing runs from them
  kEngineNotFound,    // no engine window within the looks: the engine may still need them
  kEngineNotWatched,  // its process could not be identified or opened: the same
};

// The moments of a run, for a caller that records them. detail is the
// command line (kSetupStarted) or "" (the others).
enum class SetupStep { kSetupStarted, kSetupEnded, kEngineFound };
using SetupStepReport = void (*)(void* context, SetupStep step, const char* detail);

// How the engine ended: its exit code, where the launcher may read it.
struct EngineEnd {
  bool codeKnown = false;
  DWORD code = 0;
};

// Starts the setup program of root's expanded tree with the arguments
// appended after one space (none when arguments is ""), passed exactly as
// they stand, and waits for it and then for the engine; report (may be null)
// hears of each step, with context. Callers check SetupCommandLineFits first:
// arguments that do not fit are refused as kNotStarted without starting
// anything. *end (may be null) tells the engine's exit code after
// kEngineEnded. Nothing is shown and nothing removed here.
SetupRunResult RunSetupWithArguments(const Distributive& root, const char* arguments,
                                     SetupStepReport report, void* context,
                                     EngineEnd* end = nullptr);

// The same from a folder that holds a layout (/SOURCE): <folder>\disk1\setup.exe,
// in quotes when the folder's path holds a blank.
SetupRunResult RunSetupFromFolder(const char* folder, const char* arguments,
                                  SetupStepReport report, void* context,
                                  EngineEnd* end = nullptr);
