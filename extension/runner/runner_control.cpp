#include "extension/runner/runner_control.h"

#include <shellapi.h>

#include "common/bounded_text.h"
#include "extension/setup_extension.h"
#include "extension/unattended_setup.h"

namespace {

constexpr int kArgumentError = -1;

// WinExec returns only once the started program waits for input (or after
// 30 s), so the programs come up in the order they are started.
void StartProgram(const char* folder, const char* file) {
  char commandLine[kProgramCommandLineSize];
  if (!BuildProgramCommandLine(folder, file, commandLine)) return;
  WinExec(commandLine, SW_SHOWNORMAL);
}

void OpenReadme(const char* folder) {
  char path[kProgramCommandLineSize];
  if (!BoundedFormat(path, sizeof path, "%s%s", folder, kReadmeFile)) return;
  ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

// With nobody there the programs would run in the deployment's account (the
// system account, under a deployment tool), where nobody uses them: nothing
// starts, and the log names what a person would have got. The runner's
// autostart value, written by the migration, starts it at the next logon.
void LogProgramNotStarted(const char* folder, const char* file, const char* why) {
  char commandLine[kProgramCommandLineSize];
  char line[kProgramCommandLineSize + 64];
  if (BuildProgramCommandLine(folder, file, commandLine) &&
      BoundedFormat(line, sizeof line, "not started (unattended): %s%s", commandLine, why))
    LogDecision(line);
}

void LogReadmeNotOpened(const char* folder) {
  char line[kProgramCommandLineSize + 64];
  if (BoundedFormat(line, sizeof line, "not opened (unattended): %s%s", folder, kReadmeFile))
    LogDecision(line);
}

void LogFinalStartLeftOut(const char* folder, int options) {
  if (options & kStartApplication) LogProgramNotStarted(folder, kApplicationFile, "");
  LogProgramNotStarted(folder, kRunnerFile, "; it starts at the next logon");
  if (options & kOpenReadme) LogReadmeNotOpened(folder);
}

}  // namespace

bool BuildProgramCommandLine(const char* folder, const char* file,
                             char (&commandLine)[kProgramCommandLineSize]) {
  return BoundedFormat(commandLine, sizeof commandLine, "\"%s%s\"", folder, file);
}

int __stdcall CloseVelandriscaBeforeMovingFiles(HWND, int*, char*) {
  // 1. No runner, nothing to close.
  HWND runner = FindWindowA(kRunnerWindowClass, nullptr);
  if (runner == nullptr) return 0;
  // 2. The runner's own message.
  UINT notify = RegisterWindowMessageA(kRunnerNotifyMessage);
  // 3. Synchronous, so the runner has handled it (and let go of its files)
  //    when the setup goes on.
  if (notify != 0) SendMessageA(runner, notify, kRunnerCloseRequest, 0);
  return 0;
}

int __stdcall StartVelandriscaAndRunner(HWND, int* value, char* text) {
  // 1. Nothing to start without options and a folder.
  if (value == nullptr || text == nullptr || text[0] == '\0') return kArgumentError;
  // 2.
  int options = *value;
  // 3. A folder that does not fit the path buffer names no installation.
  char folder[kFolderBufferSize];
  if (!CopyInstallFolder(text, folder)) return kArgumentError;
  if (NobodyThere()) {
    LogFinalStartLeftOut(folder, options);
    return options;
  }
  // 4. The application, when the user asked for it.
  if (options & kStartApplication) StartProgram(folder, kApplicationFile);
  // 5. The runner, always.
  StartProgram(folder, kRunnerFile);
  // 6. The Readme, when the user asked for it.
  if (options & kOpenReadme) OpenReadme(folder);
  // 7.
  return options;
}
