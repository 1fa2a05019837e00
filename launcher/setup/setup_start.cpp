#include "launcher/setup/setup_start.h"

#include <shellapi.h>

#include "launcher/start/system_library.h"

namespace {

using ShellExecuteExFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOA*);
using GetProcessIdFunction = DWORD(WINAPI*)(HANDLE);

// The shell's start, waited for on its handle exactly as a created process.
// Shell32 is not imported (the launcher imports only kernel32 and user32): it
// is loaded from the system folder, and kept, since the shell may leave a
// thread of its own running in it after the call.
SetupStartOutcome StartElevated(const char* program, const char* arguments,
                                StartedSetup* started) {
  SystemLibrary shell32 = SystemLibrary::FromSystemFolder("shell32.dll");
  ShellExecuteExFunction shellExecuteEx = nullptr;
  if (!shell32.Find("ShellExecuteExA", shellExecuteEx)) {
    started->error = kErrorElevationRequired;
    return SetupStartOutcome::kNotStarted;
  }
  shell32.Keep();
  SHELLEXECUTEINFOA execute = {};
  execute.cbSize = sizeof execute;
  // The handle is wanted, and no box of the shell's: a failure is the
  // launcher's to report.
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = "runas";
  execute.lpFile = program;
  execute.lpParameters = arguments[0] != '\0' ? arguments : nullptr;
  execute.nShow = SW_SHOWNORMAL;
  if (!shellExecuteEx(&execute) || execute.hProcess == nullptr) {
    started->error = GetLastError();
    if (execute.hProcess != nullptr) CloseHandle(execute.hProcess);
    return started->error == ERROR_CANCELLED ? SetupStartOutcome::kElevationRefused
                                             : SetupStartOutcome::kNotStarted;
  }
  started->process = execute.hProcess;
  // Windows XP SP1 and later; every platform that asks for elevation has it.
  GetProcessIdFunction getProcessId = nullptr;
  if (SystemLibrary::Loaded("kernel32.dll").Find("GetProcessId", getProcessId))
    started->id = getProcessId(execute.hProcess);
  return SetupStartOutcome::kStartedElevated;
}

}  // namespace

SetupStartOutcome StartSetupProgram(char* commandLine, const char* program,
                                    const char* arguments, bool suspended,
                                    StartedSetup* started) {
  *started = StartedSetup{};
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const DWORD flags = NORMAL_PRIORITY_CLASS | (suspended ? CREATE_SUSPENDED : 0);
  if (CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                     &startup, &process)) {
    started->process = process.hProcess;
    started->thread = process.hThread;
    started->id = process.dwProcessId;
    return SetupStartOutcome::kStarted;
  }
  started->error = GetLastError();
  if (started->error != kErrorElevationRequired) return SetupStartOutcome::kNotStarted;
  return StartElevated(program, arguments, started);
}
