#pragma once
// The Common Controls updater, 40comupd.exe, which the setup ships beside
// this library: where it is, how it is called, and running it to its end.
#include <windows.h>

constexpr const char kUpdaterFileName[] = "40comupd.exe";
constexpr size_t kUpdaterCommandLineSize = 388;

// Turns the library's own path into the updater's by overwriting its last 10
// characters (the length of "VlInst.dll") with "40comupd.exe". The result is
// 2 characters longer, so it fits when path has at most 257 characters;
// false when it does not (path then unusable).
bool UpdaterPathFromLibraryPath(char (&path)[MAX_PATH]);

// Gets this library's path from the loader and makes it the updater's. False
// when the library's path does not fit in MAX_PATH or the updater's would not.
bool GetUpdaterPath(char (&path)[MAX_PATH]);

// "\"<updater path>\" /r:n /q:a" into out. False when it does not fit.
bool BuildUpdaterCommandLine(const char* updaterPath, char (&out)[kUpdaterCommandLineSize]);

// Starts the command line and waits for the process to end, without a time
// limit; its exit code is not looked at. False, and nothing else happens,
// when it cannot be started.
bool RunUpdaterAndWait(char (&commandLine)[kUpdaterCommandLineSize]);
