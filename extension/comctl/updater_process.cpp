#include "extension/comctl/updater_process.h"

#include "common/bounded_text.h"
#include "extension/extension_state.h"

namespace {

// The length of "VlInst.dll": the part of the library's path that names it.
constexpr size_t kLibraryNameLength = 10;

}  // namespace

bool UpdaterPathFromLibraryPath(char (&path)[MAX_PATH]) {
  size_t length = lstrlenA(path);
  if (length < kLibraryNameLength) return false;
  // Cut by count, not at the last backslash: the library is expected to carry
  // its shipped name.
  size_t start = length - kLibraryNameLength;
  return BoundedCopy(path + start, MAX_PATH - start, kUpdaterFileName);
}

bool GetUpdaterPath(char (&path)[MAX_PATH]) {
  DWORD length = GetModuleFileNameA(extension::module, path, MAX_PATH);
  // A path that fills the whole buffer was cut.
  if (length == 0 || length >= MAX_PATH) return false;
  path[length] = '\0';
  return UpdaterPathFromLibraryPath(path);
}

bool BuildUpdaterCommandLine(const char* updaterPath, char (&out)[kUpdaterCommandLineSize]) {
  return BoundedFormat(out, kUpdaterCommandLineSize, "\"%s\" /r:n /q:a", updaterPath);
}

bool RunUpdaterAndWait(char (&commandLine)[kUpdaterCommandLineSize]) {
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  ZeroMemory(&process, sizeof process);
  // No program name: the quoted first part of the command line names it.
  if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                      nullptr, nullptr, &startup, &process))
    return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
