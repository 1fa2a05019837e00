#include "standins/setup_engine/lingering_helper.h"

#include <stdlib.h>

#include "common/bounded_text.h"
#include "standins/common/standin_log.h"
#include "standins/setup_engine/engine_arguments.h"

namespace {

// "<engine> -linger <engine's pid> <ms> <code>": the helper's arguments.
constexpr wchar_t kLingerSwitch[] = L"-linger";
constexpr int kLingerArguments = 5;

}  // namespace

bool StartLingeringHelper(DWORD afterMs, int code) {
  char image[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, image, MAX_PATH);
  char commandLine[MAX_PATH + 64];
  if (n == 0 || n >= MAX_PATH ||
      !BoundedFormat(commandLine, sizeof commandLine, "\"%s\" -linger %lu %lu %d", image,
                     GetCurrentProcessId(), afterMs, code))
    return false;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(image, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      nullptr, &startup, &process))
    return false;
  LogLine("engine: lingering helper started (pid %lu)", process.dwProcessId);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool IsLingeringHelper(const EngineArguments& arguments) {
  return arguments.Count() == kLingerArguments && lstrcmpW(arguments.At(1), kLingerSwitch) == 0;
}

int RunLingeringHelper(const EngineArguments& arguments) {
  const DWORD engineId = static_cast<DWORD>(_wtoi(arguments.At(2)));
  const DWORD afterMs = static_cast<DWORD>(_wtoi(arguments.At(3)));
  const int code = _wtoi(arguments.At(4));
  // The engine may be gone already: then there is nothing to wait for.
  HANDLE engine = OpenProcess(SYNCHRONIZE, FALSE, engineId);
  if (engine != nullptr) {
    WaitForSingleObject(engine, INFINITE);
    CloseHandle(engine);
  }
  Sleep(afterMs);
  LogLine("helper: exit code %d", code);
  return code;
}
