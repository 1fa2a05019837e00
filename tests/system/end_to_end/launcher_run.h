#pragma once
// One run of a built MirvoDst.exe against the stand-in setup, in a state of
// its own (see StandinEnvironment) with no temporary root left from before.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/dialog_answerer.h"
#include "tests/support/launcher_texts.h"
#include "tests/support/process_tools.h"
#include "tests/support/standin_environment.h"

namespace end_to_end {

using test_support::kLauncherCaption;
using test_support::kWelcomeCaption;
constexpr const char kEngineClass[] = "InstallShield_Win";
constexpr const char kEngineTitle[] = "Velandrisca 1.4 Setup";

// Where a run finds the build's files, as Windows paths.
struct BuildPlaces {
  std::string launcher;      // the MirvoDst.exe to run
  std::string distribution;  // the folder of the files it carries, with listing.txt
};

// The launcher packed with the stand-in distribution (byte for byte the
// delivered one when the build embeds that distribution) and that
// distribution, through Z:.
BuildPlaces DeliveredLauncher();
// A launcher built by this test area (its folder name under the area's build
// folder), carrying the stand-in distribution except where it says.
BuildPlaces VariantLauncher(const char* name);
// The delivered launcher and its distribution as the small-drive prefixes
// show the build folder: on Y:, a drive the launcher never chooses.
BuildPlaces LauncherOnDriveY();

class LauncherRun : public test_support::StandinEnvironment {
 public:
  explicit LauncherRun(const BuildPlaces& places = DeliveredLauncher());
  ~LauncherRun();
  LauncherRun(const LauncherRun&) = delete;
  LauncherRun& operator=(const LauncherRun&) = delete;

  // The engine waits on its finish page until ReleaseEngine.
  void HoldEngine();
  void ReleaseEngine();
  // Terminates the engine whose window is up (exit code 9) and waits until
  // it is gone. False when there was none to terminate.
  bool KillEngine();

  // Start (below) gives the launcher /LOG=<LogFile()>: an interactive run's
  // step log.
  void LogSteps() { logSteps_ = true; }
  // currentFolder: the folder the launcher starts in (null: this program's).
  bool Start(const char* currentFolder = nullptr);
  DWORD ProcessId() const { return launcher_.Id(); }
  // The launcher's first thread, whose queue takes a request to end.
  DWORD MainThreadId() const { return launcher_.ThreadId(); }
  bool Running() const;
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);

  // The welcome dialog of this launcher (not of another one).
  test_support::DialogSeen WaitForWelcome(DWORD timeoutMs = 15000) const;
  HWND WaitForEngineWindow(DWORD timeoutMs) const;

  // The launcher's /LOG file, when it is given one.
  std::string LogFile() const { return WorkFile("launcher.log"); }
  bool LogExists() const;
  // The launcher's log lines as LogFileLines reads them.
  std::vector<std::string> LauncherLog() const;
  // Those of its lines that start with the prefix, in order.
  std::vector<std::string> LauncherLogStartingWith(const std::string& prefix) const;

  // X:\~mirvo.tmp on the drive the launcher will choose (C: when none has room).
  const std::string& TempRoot() const { return tempRoot_; }
  // The distribution's files as "disk1\os.dat", in expansion order.
  const std::vector<std::string>& ListedFiles() const { return listed_; }
  std::vector<unsigned> ListedSizes() const;
  // Listed files found under the temporary root.
  std::vector<std::string> ExpandedFiles() const;
  // Listed files missing under the temporary root or not byte-identical.
  std::vector<std::string> ExpandedDifferences() const;

 protected:
  // Starts the launcher with this whole command line (the launcher's path
  // first), for runs that give it arguments; in currentFolder (null: this
  // program's).
  bool StartCommandLine(const std::string& commandLine, const char* currentFolder = nullptr);
  const std::string& LauncherPath() const { return places_.launcher; }

 private:
  BuildPlaces places_;
  std::string tempRoot_;
  std::vector<std::string> listed_;
  bool logSteps_ = false;
  test_support::ChildProcess launcher_;
};

// The lines of a launcher's log file without their time stamps ("step:
// text"), with every process id written "(pid N)", which no test can know
// beforehand. A line whose time stamp is malformed is kept whole, so it shows.
std::vector<std::string> LogFileLines(const std::string& path);

// The progress bar's positions, read over and over until the dialog is gone
// (each read is answered when the launcher pumps its messages). Also tells
// whether the expansion line (control 1003) was seen shown.
struct ProgressSeen {
  std::vector<unsigned> positions;
  bool expandingLineShown = false;
};
ProgressSeen ReadProgressUntilGone(HWND dialog, DWORD timeoutMs = 60000);

// The positions the progress bar is given before each of the stand-in
// distribution's 18 files (the mean of the file and byte fractions; 279 and
// 9544 as the unit test of the position pins them), written out.
inline const std::vector<unsigned> kStandinPositions = {
    0, 279, 565, 910, 1193, 1804, 2094, 2437, 2924, 3293, 3571, 3849, 4692, 4970, 5499, 5777,
    7662, 9544};

// Which standard icon (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK)
// a message box of another process shows, or 0. Icon handles do not cross
// processes, so the shown pixels are compared with the icons drawn here.
UINT ShownIcon(HWND box);

// A visible dialog with this caption of that process, described without
// sending it anything (test_support::WaitForDialog for that process).
test_support::DialogSeen WaitForDialogOfProcess(const char* caption, DWORD processId,
                                                DWORD timeoutMs = 15000);

// A visible message box with the launcher's caption shown by this process.
test_support::DialogSeen WaitForLauncherBox(DWORD processId, DWORD timeoutMs = 15000);

// --- Steps and outcomes several cases share (gtest assertions: call them in
// ASSERT_NO_FATAL_FAILURE) ---------------------------------------------------

// The message box of a temporary root that cannot be made.
constexpr const char kCannotCreateRoot[] = "Cannot create temporary directory.";

// Next pressed; the launcher refuses the root with its message, owned by the
// dialog, and ends with nothing started once the message is answered.
void ExpectRootRefused(LauncherRun& run, const test_support::DialogSeen& welcome);

// Starts the run and waits for its welcome dialog.
void StartUntilTheWelcome(LauncherRun& run, test_support::DialogSeen* welcome);

// Starts a run whose engine is held, presses Next, and waits until the
// engine's window is up and the welcome dialog gone.
void StartUntilTheHeldEngine(LauncherRun& run, DWORD timeoutMs);

// Starts a second delivered launcher while `first` shows `welcome`: it ends by
// itself with 0 within timeoutMs, showing nothing, and that dialog, still the
// only one, comes to the front.
void ExpectSecondLauncherYields(const LauncherRun& first, HWND welcome, DWORD timeoutMs);

}  // namespace end_to_end
