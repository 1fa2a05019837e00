#include "launcher/setup/setup_launch.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "launcher/temp_root/temp_root.h"

namespace {

constexpr const char kSetupProgram[] = "\\disk1\\setup.exe";
constexpr const char kEngineClass[] = "InstallShield_Win";
constexpr const char kEngineTitle[] = "Velandrisca 1.4 Setup";
constexpr int kEngineLooks = 200;
constexpr DWORD kEngineLookPause = 100;

// The setup program as a command line: the program's path (quoted when it
// holds a blank, as a layout's may; a temporary root never does), then the
// arguments, if any, after one space. False when it did not fit.
bool FormatSetupCommandLine(const char* folder, const char* arguments, char* commandLine,
                            size_t size) {
  bool blank = false;
  for (const char* c = folder; *c != '\0'; ++c) blank = blank || *c == ' ' || *c == '\t';
  if (!BoundedCopy(commandLine, size, blank ? "\"" : "") ||
      !BoundedAppend(commandLine, size, folder) ||
      !BoundedAppend(commandLine, size, kSetupProgram) ||
      !BoundedAppend(commandLine, size, blank ? "\"" : "")) {
    return false;
  }
  if (arguments[0] == '\0') return true;
  return BoundedAppend(commandLine, size, " ") && BoundedAppend(commandLine, size, arguments);
}

struct Reporter {
  SetupStepReport report;
  void* context;
  void operator()(SetupStep step, const char* detail) const {
    if (report != nullptr) report(context, step, detail);
  }
};

// Starts the setup program and waits for it to end.
bool RunSetupProgram(char* commandLine, const Reporter& report) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &process)) {
    return false;
  }
  report(SetupStep::kSetupStarted, commandLine);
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

// False when the engine's process cannot be identified or opened. Its exit
// code is asked for where the right to read it is granted; without it the
// engine's end is all there is to know.
bool WaitForEngineProcess(HWND engine, EngineEnd* end) {
  DWORD processId = 0;
  if (GetWindowThreadProcessId(engine, &processId) == 0 || processId == 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
  const bool mayQuery = process != nullptr;
  if (process == nullptr) process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return false;
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  end->codeKnown = mayQuery && GetExitCodeProcess(process, &code) != FALSE;
  end->code = end->codeKnown ? code : 0;
  CloseHandle(process);
  return true;
}

// The run itself, from a command line already built.
SetupRunResult RunSetupFrom(char* commandLine, const Reporter& report, EngineEnd* end) {
  if (!RunSetupProgram(commandLine, report)) return SetupRunResult::kNotStarted;
  report(SetupStep::kSetupEnded, "");
  // Without the engine's window there is no telling when the files are no
  // longer needed, so they stay.
  HWND engine = FindEngineWindow();
  if (engine == nullptr) return SetupRunResult::kEngineNotFound;
  report(SetupStep::kEngineFound, "");
  if (!WaitForEngineProcess(engine, end)) return SetupRunResult::kEngineNotWatched;
  return SetupRunResult::kEngineEnded;
}

}  // namespace

bool SetupCommandLineFits(const char* arguments, const char* folder) {
  char commandLine[kSetupCommandLineSize];
  // Every drive gives a root of the same length.
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(2, tempRoot);
  return FormatSetupCommandLine(folder != nullptr ? folder : tempRoot, arguments, commandLine,
                                sizeof commandLine);
}

SetupRunResult RunSetupWithArguments(const Distributive& root, const char* arguments,
                                     SetupStepReport report, void* context, EngineEnd* end) {
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(root.tempDrive, tempRoot);
  return RunSetupFromFolder(tempRoot, arguments, report, context, end);
}

SetupRunResult RunSetupFromFolder(const char* folder, const char* arguments,
                                  SetupStepReport report, void* context, EngineEnd* end) {
  EngineEnd unused;
  if (end == nullptr) end = &unused;
  *end = EngineEnd{};
  char commandLine[kSetupCommandLineSize];
  // Never a cut argument list: the engine would do something nobody asked.
  if (!FormatSetupCommandLine(folder, arguments, commandLine, sizeof commandLine)) {
    return SetupRunResult::kNotStarted;
  }
  return RunSetupFrom(commandLine, Reporter{report, context}, end);
}
