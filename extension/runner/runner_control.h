#pragma once
// The product's own programs around the file transfer: the request that the
// background runner close, and the start of application, runner and Readme.
#include <windows.h>

#include "extension/install_folder.h"

constexpr const char kRunnerWindowClass[] = "MirvoRunMainWnd";
constexpr const char kRunnerNotifyMessage[] = "WM_MIRVORUN_NOTIFY";
constexpr WPARAM kRunnerCloseRequest = 12345;

constexpr const char kApplicationFile[] = "Mirvo.exe";
constexpr const char kRunnerFile[] = "MirvoRun.exe";
constexpr const char kReadmeFile[] = "Readme.txt";

constexpr size_t kProgramCommandLineSize = 796;

// "\"<folder><file>\"": the program's full path in double quotes, no
// arguments; folder already ends with a backslash. This is also the command
// line that starts the runner with Windows.
bool BuildProgramCommandLine(const char* folder, const char* file,
                             char (&commandLine)[kProgramCommandLineSize]);
