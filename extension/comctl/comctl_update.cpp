#include "extension/comctl/comctl_update.h"

#include "common/bounded_text.h"
#include "extension/comctl/file_version.h"
#include "extension/setup_extension.h"
#include "extension/unattended_setup.h"
#include "extension/comctl/update_dialog.h"
#include "extension/comctl/updater_process.h"

bool BuildComctlPath(const char* systemFolder, char (&out)[MAX_PATH]) {
  if (!BoundedCopy(out, systemFolder)) return false;
  size_t length = lstrlenA(out);
  if (length == 0 || out[length - 1] != '\\') {
    if (!BoundedAppend(out, "\\")) return false;
  }
  return BoundedAppend(out, kComctlFileName);
}

bool IsComctlCurrent() {
  char folder[MAX_PATH];
  UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;

  char path[MAX_PATH];
  if (!BuildComctlPath(folder, path)) return false;

  FileVersionPair pair;
  if (!GetFileVersionPair(path, &pair)) return false;
  return pair.high >= kCurrentComctlVersion;
}

namespace {

// The oldest version that counts as current, as the log names it: "4.72".
void LogOlderThanThreshold() {
  char line[96];
  BoundedFormat(line, sizeof line,
                "the Common Controls library is older than %u.%u: running the updater",
                static_cast<unsigned>(kCurrentComctlVersion >> 16),
                static_cast<unsigned>(kCurrentComctlVersion & 0xFFFF));
  LogDecision(line);
}

// With nobody there the updater runs as it would from the dialog, without
// the dialog asking the user to wait.
void RunUpdaterUnattended() {
  char updaterPath[MAX_PATH];
  char commandLine[kUpdaterCommandLineSize];
  if (!GetUpdaterPath(updaterPath) || !BuildUpdaterCommandLine(updaterPath, commandLine)) {
    LogDecision("the Common Controls updater cannot be found; not updated");
    return;
  }
  LogOlderThanThreshold();
  if (!RunUpdaterAndWait(commandLine))
    LogDecision("the Common Controls updater could not be started; not updated");
}

}  // namespace

int __stdcall InstallComctl32dll(HWND window, int*, char*) {
  if (IsComctlCurrent()) return 0;
  if (NobodyThere()) {
    RunUpdaterUnattended();
    return IsComctlCurrent() ? 0 : 1;
  }
  // -1: the dialog was never created, so the updater did not run either.
  if (RunUpdateProgressDialog(window) == -1) return 0;
  return IsComctlCurrent() ? 0 : 1;
}
