#pragma once
// Whether the system's Common Controls library is recent enough, and the
// export that runs the Common Controls updater when it is not.
#include <windows.h>

// The oldest acceptable version's high half: 4.72.
constexpr DWORD kCurrentComctlVersion = 0x40048;

constexpr const char kComctlFileName[] = "comctl32.dll";

// Builds <systemFolder>\comctl32.dll into out. False (out then unusable) when
// it does not fit: a system folder of up to 246 characters without, or 247
// with, its trailing backslash.
bool BuildComctlPath(const char* systemFolder, char (&out)[MAX_PATH]);

// True when comctl32.dll in the system folder has a readable version of 4.72
// or later. A file that is missing, has no version, or cannot be named within
// MAX_PATH counts as older.
bool IsComctlCurrent();
