#pragma once
// One run of a built MirvoDst.exe with a command line, in the state of an
// end-to-end run (see end_to_end::LauncherRun): the stand-in environment,
// no temporary root left from before, the launcher's own log file.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/exit_codes.h"
#include "tests/system/end_to_end/launcher_run.h"

namespace unattended {

// The exit codes as the README documents them.
using namespace test_support::exit_codes;

// Launchers whose payload fails the expansion: one file's bytes changed (its
// checksum fails in disk2, after disk1 is written), and one file not carried
// at all (halfway through disk1). The folder of the files each carries.
end_to_end::BuildPlaces DamagedPayloadLauncher();
end_to_end::BuildPlaces MissingPayloadLauncher();

class UnattendedLaunch : public end_to_end::LauncherRun {
 public:
  explicit UnattendedLaunch(
      const end_to_end::BuildPlaces& places = end_to_end::DeliveredLauncher());
  UnattendedLaunch(const UnattendedLaunch&) = delete;
  UnattendedLaunch& operator=(const UnattendedLaunch&) = delete;

  // Starts "<launcher>" <arguments>; every "{log}" in them is replaced by
  // LogFile(). The run's own calls (ProcessId, Running, WaitForExit, ...)
  // then refer to this launcher. currentFolder: the folder it starts in
  // (null: this program's).
  bool StartWith(const std::string& arguments, const char* currentFolder = nullptr);
  // The command line the last StartWith used.
  const std::string& CommandLine() const { return commandLine_; }

  // Waits for the end, and meanwhile notes the caption of every window the
  // launcher shows. False on time-out.
  bool WaitForEnd(DWORD timeoutMs, DWORD* exitCode);
  const std::vector<std::string>& ShownWindows() const { return shown_; }
  // WaitForEnd, looking meanwhile for the temporary root between its looks
  // at the windows: *rootSeen is set when the root was there at any look
  // (left as it was otherwise), so that a root made and removed again within
  // the run shows too.
  bool WaitForEndWatchingTheRoot(DWORD timeoutMs, DWORD* exitCode, bool* rootSeen);

  // The first line of an unattended run's log: the command line, cut where
  // the log cuts its lines.
  std::string StartLine() const;
  // The log lines of an unattended run that started and ended the setup
  // with these arguments (the command line logged as it was given).
  std::vector<std::string> WholeRunLog(const std::string& setupCommandLine) const;

 private:
  void NoteShownWindows();

  std::string commandLine_;
  std::vector<std::string> shown_;
};

// The text of a file (empty when missing).
std::string FileText(const std::string& path);

}  // namespace unattended
