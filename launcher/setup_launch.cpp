#include "launcher/setup_launch.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "launcher/messages.h"
#include "launcher/remove_tree.h"
#include "launcher/temp_root.h"

namespace {

constexpr const char kSetupProgram[] = "\\disk1\\setup.exe";
constexpr const char kEngineClass[] = "InstallShield_Win";
constexpr const char kEngineTitle[] = "Velandrisca 1.4 Setup";
constexpr int kEngineLooks = 200;
constexpr DWORD kEngineLookPause = 100;

// The setup program as a command line: no quotes (the path has no spaces)
// and no arguments.
void FormatSetupCommandLine(int drive, char (&commandLine)[MAX_PATH]) {
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(drive, tempRoot);
  BoundedCopy(commandLine, tempRoot);
  BoundedAppend(commandLine, kSetupProgram);
}

// Starts the setup program and waits for it to end.
bool RunSetupProgram(char (&commandLine)[MAX_PATH]) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

// The setup program hands over to the engine and ends; the engine's window
// may take a while to appear.
HWND FindEngineWindow() {
  for (int look = 1;; ++look) {
    HWND engine = FindWindowA(kEngineClass, kEngineTitle);
    if (engine != nullptr || look == kEngineLooks) return engine;
    Sleep(kEngineLookPause);
  }
}

// False when the engine's process cannot be identified or opened.
bool WaitForEngineProcess(HWND engine) {
  DWORD processId = 0;
  if (GetWindowThreadProcessId(engine, &processId) == 0 || processId == 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return false;
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  return true;
}

}  // namespace

bool RunSetupAndWait(Distributive& root) {
  char commandLine[MAX_PATH];
  FormatSetupCommandLine(root.tempDrive, commandLine);
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(root.tempDrive, tempRoot);

  if (!RunSetupProgram(commandLine)) {
    ShowLauncherError(nullptr, kTextCannotRunSetup);
    RemoveTree(root.top, tempRoot);
    return false;
  }
  // Without the engine's window there is no telling when the files are no
  // longer needed, so they stay.
  HWND engine = FindEngineWindow();
  if (engine != nullptr && WaitForEngineProcess(engine)) RemoveTree(root.top, tempRoot);
  return true;
}
