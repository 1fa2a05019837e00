// SETUP.EXE of the stand-in distribution. Like the real setup program it
// starts the setup engine (carried as _INST32I.EX_ next to it) in a second
// process and ends at once; the engine outlives it.
#include <windows.h>

#include "common/bounded_text.h"
#include "standins/common/standin_log.h"

namespace {

constexpr char kEngineFile[] = "_INST32I.EX_";

bool EngineModeIsNone() {
  char mode[32];
  DWORD n = GetEnvironmentVariableA("MIRVO_ENGINE_MODE", mode, sizeof mode);
  return n != 0 && n < sizeof mode && lstrcmpiA(mode, "none") == 0;
}

// The folder this program was started from, without a trailing backslash.
bool OwnFolder(char (&folder)[MAX_PATH]) {
  DWORD n = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  char* slash = folder + n;
  while (slash > folder && *slash != '\\') --slash;
  *slash = '\0';
  return true;
}

// The engine gets the source folder (where the cabinets are) as its argument.
bool StartEngine(const char* folder) {
  char engine[MAX_PATH];
  char commandLine[3 * MAX_PATH];
  if (!BoundedFormat(engine, sizeof engine, "%s\\%s", folder, kEngineFile) ||
      !BoundedFormat(commandLine, sizeof commandLine, "\"%s\" \"%s\"", engine, folder))
    return false;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // The engine keeps this program's current folder: one inside the temporary
  // tree would pin it for every program the engine starts.
  if (!CreateProcessA(engine, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  LogLine("setup: started \"%s\"", GetCommandLineA());
  if (EngineModeIsNone()) {
    LogLine("setup: engine mode none, no engine started");
    return 0;
  }
  char folder[MAX_PATH];
  if (!OwnFolder(folder) || !StartEngine(folder)) {
    LogLine("setup: cannot start the engine (error %u)", GetLastError());
    return 1;
  }
  LogLine("setup: engine started");
  return 0;
}
