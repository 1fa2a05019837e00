/*
 * Starts a built launcher with a command line, notes the captions of its windows until it ends,
 * and computes the log lines it should write. StartWith comes first: it keeps the command line
 * from which StartLine and WholeRunLog build their expected text. Both waits poll, and the
 * captions they see gather in shown_, which no start clears.
 */
#include "tests/system/unattended/unattended_launch.h"

#include <sstream>

#include "launcher/unattended/log.h"

namespace unattended {

using namespace test_support;

namespace {

constexpr size_t kTimeStampLength = 20;  // "2026-12-18 18:31:38 "
// A line holds kLogLineSize - 1 characters with its "\r\n".
constexpr size_t kLongestLine = kLogLineSize - 1 - 2;

struct WindowScan {
  DWORD processId;
  std::vector<std::string>* shown;
};

// Returns TRUE on every path, since FALSE would end the enumeration before the launcher's other
// windows are seen. A window without a caption is still noted, as an empty string, so it too makes
// the list non-empty.
BOOL CALLBACK NoteWindow(HWND window, LPARAM param) {
  auto* scan = reinterpret_cast<WindowScan*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != scan->processId || !IsWindowVisible(window)) return TRUE;
  std::string caption = WindowText(window);
  for (const std::string& seen : *scan->shown)
    if (seen == caption) return TRUE;
  scan->shown->push_back(caption);
  return TRUE;
}

}  // namespace

std::string FileText(const std::string& path) {
  std::string text;
  ReadFileBytes(path, &text);
  return text;
}

end_to_end::BuildPlaces DamagedPayloadLauncher() {
  return end_to_end::VariantLauncher("corrupt_payload");
}

// Its folder is that of the stand-in distribution, which it carries but one.
end_to_end::BuildPlaces MissingPayloadLauncher() {
  return {BuildPath("tests/system/unattended/missing_payload/MirvoDst.exe"),
          BuildPath("standin-distribution")};
}

UnattendedLaunch::UnattendedLaunch(const end_to_end::BuildPlaces& places)
    : LauncherRun(places) {}

bool UnattendedLaunch::StartWith(const std::string& arguments, const char* currentFolder) {
  std::string expanded = arguments;
  for (size_t at = expanded.find("{log}"); at != std::string::npos;
       at = expanded.find("{log}", at)) {
    expanded.replace(at, 5, LogFile());
  }
  // The path is quoted because it may hold spaces; without arguments nothing follows the closing
  // quote.
  commandLine_ = "\"" + LauncherPath() + "\"" + (expanded.empty() ? "" : " " + expanded);
  return StartCommandLine(commandLine_, currentFolder);
}

void UnattendedLaunch::NoteShownWindows() {
  WindowScan scan{ProcessId(), &shown_};
  EnumWindows(NoteWindow, reinterpret_cast<LPARAM>(&scan));
}

bool UnattendedLaunch::WaitForEnd(DWORD timeoutMs, DWORD* exitCode) {
  // The unsigned difference of ticks stays right when the counter wraps. The windows are looked at
  // before each wait of up to 20 ms, so at least once even with a time-out of 0.
  for (DWORD start = GetTickCount();;) {
    NoteShownWindows();
    if (WaitForExit(20, exitCode)) return true;
    if (GetTickCount() - start > timeoutMs) return false;
  }
}

bool UnattendedLaunch::WaitForEndWatchingTheRoot(DWORD timeoutMs, DWORD* exitCode,
                                                 bool* rootSeen) {
  bool ended = false;
  for (DWORD start = GetTickCount(); !ended && GetTickCount() - start < timeoutMs;) {
    *rootSeen = *rootSeen || FolderExists(TempRoot());
    // The 1 ms limit makes WaitForEnd return after about one look at the windows, so the root is
    // looked for again some 20 ms later.
    ended = WaitForEnd(1, exitCode);
  }
  return ended;
}

std::string UnattendedLaunch::StartLine() const {
  // The stamp takes 20 characters of the log's line, so the text keeps at most kLogLineSize - 23.
  return ("start: unattended run of " + commandLine_).substr(0, kLongestLine - kTimeStampLength);
}

// The lines stand in the order they are logged, with N for each process id. For a root on C: the
// drive line takes "C:" and the job name only "C".
std::vector<std::string> UnattendedLaunch::WholeRunLog(const std::string& setupCommandLine) const {
  unsigned bytes = 0;
  for (unsigned size : ListedSizes()) bytes += size;
  const std::string root = TempRoot();
  return {
      StartLine(),
      "guard: taken",
      "drive: " + root.substr(0, 2) + " chosen",
      "expand: expanding the distribution into " + root,
      "expand: " + std::to_string(ListedFiles().size()) + " files, " + std::to_string(bytes) +
          " bytes written",
      "setup: started " + setupCommandLine,
      "setup: its processes are followed in the job Global\\MirvoDst.TempRoot." +
          root.substr(0, 1) + ".Job",
      "setup: SETUP.EXE (pid N) ended with exit code 0",
      // With nobody there the last export starts nothing: the runner starts
      // at the next logon, from the autostart value the migration wrote.
      "extension: not started (unattended): \"" + InstallFolder() +
          "\\MirvoRun.exe\"; it starts at the next logon",
      "setup: _INST32I.EX_ (pid N) ended with exit code 0",
      "cleanup: the setup's processes ended; " + root + " removed",
      "exit: 0 done",
  };
}

}  // namespace unattended
