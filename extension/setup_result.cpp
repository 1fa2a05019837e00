#include "extension/setup_result.h"

#include "common/bounded_text.h"
#include "extension/check/preinstall_check.h"
#include "extension/unattended_setup.h"

namespace {

// "newer " and the longest key name the check reads, with the line end.
constexpr size_t kResultLineSize = sizeof "newer " + kVersionNameSize + 2;

// The file is replaced whole: the launcher reads the first line only, and a
// second check in the same setup would have the later reason.
void WriteResultLine(const char* line) {
  if (!NobodyThere()) return;
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA(kResultVariable, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    LogDecision("the reason for the stop cannot be written for the launcher");
    return;
  }
  DWORD written = 0;
  const DWORD length = static_cast<DWORD>(lstrlenA(line));
  if (!WriteFile(file, line, length, &written, nullptr) || written != length)
    LogDecision("the reason for the stop cannot be written for the launcher");
  CloseHandle(file);
}

}  // namespace

void ReportApplicationRunning() { WriteResultLine("running\r\n"); }

void ReportNewerVersion(const char* versionName) {
  char line[kResultLineSize];
  // A name of up to 260 characters always fits; a cut one would name another
  // version, so nothing is written then.
  if (BoundedFormat(line, sizeof line, "newer %s\r\n", versionName)) WriteResultLine(line);
}
