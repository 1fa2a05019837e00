#pragma once
// Starting disk1\setup.exe: a new process, suspended where the caller wants
// to put it into a job before it runs. Where the platform requires elevation
// for it (its installer detection flags a program named "setup" without a
// manifest, while a compatibility layer keeps the launcher unelevated),
// CreateProcess refuses with 740, and the program is started through the
// shell's "runas" verb, which asks for the rights.
#include <windows.h>

// ERROR_ELEVATION_REQUIRED: CreateProcess's refusal of a program that must
// run elevated (Windows Vista and later). Missing from mingw's headers.
constexpr DWORD kErrorElevationRequired = 740;

enum class SetupStartOutcome {
  kStarted,           // a new process, suspended when asked for
  kStartedElevated,   // through the shell's "runas": already running
  kNotStarted,        // neither way (error tells why)
  kElevationRefused,  // the user said no to the elevation (1223, ERROR_CANCELLED)
};

struct StartedSetup {
  HANDLE process = nullptr;
  HANDLE thread = nullptr;  // kStarted only: the first thread, to resume
  DWORD id = 0;             // 0 where the platform cannot tell (then no job)
  DWORD error = 0;          // kNotStarted, kElevationRefused: the last error
};

// Starts commandLine (program, one space, arguments; CreateProcessA may
// write into it), program and arguments being its two parts for the shell.
// The caller closes started->process and ->thread.
SetupStartOutcome StartSetupProgram(char* commandLine, const char* program,
                                    const char* arguments, bool suspended,
                                    StartedSetup* started);
