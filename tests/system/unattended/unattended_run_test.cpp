// MirvoDst.exe /S against the stand-in setup: a whole silent setup with the
// engine's switches passed on, every stop with its exit code and its log
// lines, and an interactive run that a command line does not change.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/system/unattended/unattended_launch.h"
#include "tests/support/waiting.h"

namespace unattended {
namespace {

using namespace test_support;
using end_to_end::kLauncherCaption;
using end_to_end::kWelcomeCaption;
using test_support::DialogsWithCaption;

constexpr DWORD kSetupTimeout = 60000;
constexpr DWORD kStopTimeout = 30000;

std::vector<std::string> Lines(std::initializer_list<std::string> lines) { return lines; }

// What every run that stopped before the setup leaves: no setup started, no
// window shown, nothing expanded.
void ExpectStoppedBeforeTheSetup(const UnattendedLaunch& run) {
  EXPECT_EQ(run.LogLinesStartingWith("setup: "), Lines({})) << "no setup started";
  EXPECT_EQ(run.ShownWindows(), Lines({})) << "no dialog, no message box";
  EXPECT_EQ(run.ExpandedFiles(), Lines({}));
}

// The last two lines of the launcher's log (all of it when shorter): the
// reason a run stopped and its exit line.
std::vector<std::string> LastTwoLogLines(const UnattendedLaunch& run) {
  std::vector<std::string> log = run.LauncherLog();
  if (log.size() > 2) log.erase(log.begin(), log.end() - 2);
  return log;
}

// --- A whole silent setup ----------------------------------------------------

struct WholeCase {
  const char* name;
  const char* arguments;   // after the launcher's path; {log} = the log file
  const char* passedOn;    // what setup.exe must get after its path ("" = nothing)
  std::vector<std::string> engineArguments;  // as the engine reads them
  bool silentEngine;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const WholeCase& row, std::ostream* out) { *out << row.name; }

class SilentSetup : public testing::TestWithParam<WholeCase> {};

TEST_P(SilentSetup, RunsTheWholeSetupWithoutAWindowAndPassesTheArgumentsAsTheyStand) {
  const WholeCase& c = GetParam();
  UnattendedLaunch run;
  // An engine page that were shown would now wait for a person.
  if (c.silentEngine) run.SetVariable("MIRVO_ENGINE_DEFAULTS", "0");
  run.HoldEngine();
  ASSERT_TRUE(run.StartWith(c.arguments));

  HWND engine = run.WaitForEngineWindow(kSetupTimeout);
  ASSERT_NE(engine, nullptr) << FileText(run.LogFile());
  // Held at the end: silent before the last export, else on the finish page.
  ASSERT_TRUE(run.WaitForLogLine(
      c.silentEngine ? "engine: finish options" : "engine: finish page shown", kSetupTimeout));
  EXPECT_EQ(IsWindowVisible(engine) != FALSE, !c.silentEngine);
  EXPECT_EQ(run.ExpandedDifferences(), Lines({}));
  run.ReleaseEngine();

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDone);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  EXPECT_EQ(run.ShownWindows(), Lines({})) << "the launcher showed no window";

  std::string setup = run.TempRoot() + "\\disk1\\setup.exe";
  if (c.passedOn[0] != '\0') setup += std::string(" ") + c.passedOn;
  EXPECT_EQ(run.LogLinesStartingWith("setup: started"),
            Lines({"setup: started \"" + setup + "\""}));
  EXPECT_EQ(run.LogLinesStartingWith("engine: argument "), c.engineArguments);
  EXPECT_EQ(run.LogLinesStartingWith("engine: silent").size(), c.silentEngine ? 1u : 0u);
  EXPECT_EQ(run.LogLinesStartingWith("engine: finish page shown").size(),
            c.silentEngine ? 0u : 1u);
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u) << "the five exports";
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"), Lines({"engine: exit code 0"}));
  EXPECT_EQ(run.LauncherLog(), run.WholeRunLog(setup));
}

INSTANTIATE_TEST_SUITE_P(
    Unattended, SilentSetup,
    testing::Values(
        WholeCase{"TheEnginesSilentSwitch", "/S /LOG={log} -- -s", "-s", {"engine: argument -s"},
                  true},
        WholeCase{"LetterCaseIgnoredQuotesAndSpacesKept",
                  "/s \"/log={log}\" --   -S  -f1\"C:\\my dir\\setup.iss\" x ",
                  "-S  -f1\"C:\\my dir\\setup.iss\" x ",
                  {"engine: argument -S", "engine: argument -f1C:\\my dir\\setup.iss",
                   "engine: argument x"},
                  true},
        WholeCase{"NothingPassedOnWithoutTheSeparator", "/LOG={log} /S", "", {}, false}),
    test_support::CaseName());

// --- Over an existing installation ----------------------------------------

// Velandrisca 1.1 as it is left on a machine: its version key, its folder
// in the application's path entry, the user's settings under its own key.
// An unattended setup over it must ask nothing: the extension notes the
// earlier version with the information box's default (OK), the setup goes
// on into that folder, and the migration moves the 1.1 settings.
TEST(UnattendedOverAnInstallation, Of11AsksNothingLogsTheNoticeAndMovesTheSettings) {
  UnattendedLaunch run;
  const std::string folder = run.InstallFolder();
  ASSERT_TRUE(run.PlantInstallation11());
  ASSERT_TRUE(run.PlantUserSettings11());
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode)) << FileText(run.LogFile());
  printf("[ log      ] %s", FileText(run.LogFile()).c_str());
  EXPECT_EQ(exitCode, kDone);
  EXPECT_EQ(run.ShownWindows(), Lines({})) << "the launcher showed no window";
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  std::vector<std::string> log = run.LauncherLog();
  const std::string notice =
      "extension: Setup detected previous installation of Velandrisca 1.1 in the folder \"" +
      folder + "\" and will continue current installation into this folder.   (unattended: OK)";
  EXPECT_EQ(std::count(log.begin(), log.end(), notice), 1) << FileText(run.LogFile());
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u) << "the five exports";
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"), Lines({"engine: exit code 0"}));
  EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Software\\Zorvane Software\\Velandrisca\\General",
                          "Language"),
            "de")
      << "the 1.1 settings were moved";
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Software\\Zorvane Software\\Velandrisca 1.1"));
}

// --- Stops before anything is written -------------------------------------

struct StopCase {
  const char* name;
  std::string arguments;
  DWORD exitCode;
  std::vector<std::string> logAfterStart;  // empty: no log file at all
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const StopCase& row, std::ostream* out) { *out << row.name; }

class StopBeforeAnything : public testing::TestWithParam<StopCase> {};

TEST_P(StopBeforeAnything, EndsWithItsCodeAndLogsWhy) {
  const StopCase& c = GetParam();
  UnattendedLaunch run;
  ASSERT_TRUE(run.StartWith(c.arguments));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kStopTimeout, &exitCode));
  EXPECT_EQ(exitCode, c.exitCode);
  ExpectStoppedBeforeTheSetup(run);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  if (c.logAfterStart.empty()) {
    EXPECT_FALSE(run.LogExists());
    return;
  }
  std::vector<std::string> expected = {run.StartLine()};
  expected.insert(expected.end(), c.logAfterStart.begin(), c.logAfterStart.end());
  EXPECT_EQ(run.LauncherLog(), expected);
}

const std::string kTooLong(2048, 'a');  // with the path, past 2047 characters

INSTANTIATE_TEST_SUITE_P(
    Unattended, StopBeforeAnything,
    testing::Values(
        StopCase{"UnknownSwitch", "/S /Q /LOG={log}", kBadCommandLine,
                 {"error: unknown switch: /Q", "exit: 1 command line not understood"}},
        StopCase{"EngineSwitchBeforeTheSeparator", "/LOG={log} /S -s", kBadCommandLine,
                 {"error: unknown switch: -s", "exit: 1 command line not understood"}},
        StopCase{"LogGivenTwice", "/S /LOG={log} /log=C:\\other.log", kBadCommandLine,
                 {"error: switch given twice: /log=C:\\other.log",
                  "exit: 1 command line not understood"}},
        StopCase{"LogWithoutAFile", "/S /LOG=", kBadCommandLine, {}},
        StopCase{"LogInAFolderThatIsNotThere", "/S \"/LOG=C:\\no such folder\\setup.log\"",
                 kLogUnwritable, {}},
        StopCase{"SetupArgumentsTooLong", "/S /LOG={log} -- " + kTooLong,
                 kSetupArgumentsTooLong,
                 {"error: the setup arguments (2048 characters) do not fit the setup's command "
                  "line of 2047 characters",
                  "exit: 7 setup arguments too long"}}),
    test_support::CaseName());

// --- Stops in the expansion and the setup launch --------------------------

struct EmbeddedFileCase {
  const char* name;
  end_to_end::BuildPlaces (*launcher)();
  const char* error;  // the message box's text, logged
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const EmbeddedFileCase& row, std::ostream* out) { *out << row.name; }

class EmbeddedFileStop : public testing::TestWithParam<EmbeddedFileCase> {};

TEST_P(EmbeddedFileStop, IsLoggedWithTheBoxTextAndNothingIsLeftOrStarted) {
  const EmbeddedFileCase& c = GetParam();
  UnattendedLaunch run(c.launcher());
  ASSERT_TRUE(run.StartWith("/S /LOG={log}"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kStopTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDamagedPayload);
  ExpectStoppedBeforeTheSetup(run);
  EXPECT_EQ(LastTwoLogLines(run), Lines({c.error, "exit: 5 embedded file missing or damaged"}));
}

INSTANTIATE_TEST_SUITE_P(
    UnattendedStops, EmbeddedFileStop,
    testing::Values(
        EmbeddedFileCase{"Damaged", DamagedPayloadLauncher,
                         "error: Checksum is incorrect. Installation file may be corrupted."},
        EmbeddedFileCase{"Missing", MissingPayloadLauncher,
                         "error: Cannot find binary resource. Installation file may be "
                         "corrupted."}),
    test_support::CaseName());

TEST(UnattendedStops, ASetupProgramThatCannotStartIsLoggedAndTheFilesRemoved) {
  UnattendedLaunch run(end_to_end::VariantLauncher("unstartable_setup"));
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kStopTimeout, &exitCode));
  EXPECT_EQ(exitCode, kSetupNotStarted);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  EXPECT_EQ(run.LogLines(), Lines({})) << "the stand-ins never ran";
  EXPECT_EQ(LastTwoLogLines(run),
            Lines({"error: Cannot run main setup program.", "exit: 8 setup cannot start"}));
}

TEST(UnattendedStops, ATemporaryRootThatCannotBeWrittenIsLoggedWithTheBoxText) {
  UnattendedLaunch run;
  // A file where the root's folder belongs, held open so nothing removes it.
  const std::string root = run.TempRoot();
  HANDLE blocker = CreateFileA(root.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  const bool started = run.StartWith("/S /LOG={log}");
  DWORD exitCode = 0xdeadbeef;
  const bool ended = started && run.WaitForEnd(kStopTimeout, &exitCode);
  // Gone before anything is asserted: a file left at the root would stop
  // every later run.
  CloseHandle(blocker);
  DeleteFileA(root.c_str());
  ASSERT_TRUE(started);
  ASSERT_TRUE(ended);
  EXPECT_EQ(exitCode, kTempUnwritable);
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  EXPECT_EQ(run.LogLines(), Lines({})) << "no setup started";
  EXPECT_EQ(LastTwoLogLines(run), Lines({"error: Cannot create temporary directory.",
                                         "exit: 6 temporary file or folder cannot be written"}));
}

TEST(UnattendedStops, AnotherLaunchersOpenDialogStopsItWithItsCodeAndThatDialogStays) {
  end_to_end::LauncherRun first;
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(end_to_end::StartUntilTheWelcome(first, &welcome));

  UnattendedLaunch run;
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kStopTimeout, &exitCode));
  EXPECT_EQ(exitCode, kAnotherLauncher);
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  EXPECT_EQ(run.LauncherLog(),
            Lines({run.StartLine(),
                   "guard: another launcher is starting or shows its dialog",
                   "exit: 3 another launcher is running"}));
  EXPECT_EQ(DialogsWithCaption(kWelcomeCaption), std::vector<HWND>{welcome.window});
  EXPECT_EQ(DialogsWithCaption(kLauncherCaption), std::vector<HWND>{});

  ClickButton(welcome.window, IDCANCEL);
  ASSERT_TRUE(first.WaitForExit(15000));
  EXPECT_FALSE(FolderExists(first.TempRoot()));
}

// A setup that reports its failure in its exit code: the deployment tool
// hears of it through the launcher's own code, and the files still go.
TEST(UnattendedSetupResult, AnEngineEndingWithSevenEndsTheRunWithThirteen) {
  UnattendedLaunch run;
  run.SetVariable("MIRVO_ENGINE_EXIT_CODE", "7");
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kSetupFailed);
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "the tree is removed";
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  std::vector<std::string> expected = run.WholeRunLog(run.TempRoot() + "\\disk1\\setup.exe -s");
  std::replace(expected.begin(), expected.end(),
               std::string("setup: _INST32I.EX_ (pid N) ended with exit code 0"),
               std::string("setup: _INST32I.EX_ (pid N) ended with exit code 7"));
  expected.back() = "exit: 13 the setup reported a failure";
  EXPECT_EQ(run.LauncherLog(), expected);
}

// Launchers started together by a deployment tool: one runs the setup, and
// every other one tells a busy machine from a broken disk by its code,
// whether it met the start guard or the root's claim. The engine is held
// until the others have ended, so the one that runs is still running then.
TEST(UnattendedTogether, SixAtOnceEndOneWithZeroAndEveryOtherWithAnotherLauncher) {
  constexpr int kLaunchers = 6;
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    UnattendedLaunch run;
    run.HoldEngine();
    const std::string launcher = end_to_end::DeliveredLauncher().launcher;
    ChildProcess launchers[kLaunchers];
    for (int i = 0; i < kLaunchers; ++i) {
      const std::string log = run.WorkFile("launcher" + std::to_string(i) + ".log");
      ASSERT_TRUE(launchers[i].Start("\"" + launcher + "\" /S \"/LOG=" + log + "\" -- -s"))
          << round;
    }
    // Every launcher but the one that runs the setup ends by itself.
    std::vector<DWORD> codes(kLaunchers, 0xdeadbeef);
    std::vector<bool> ended(kLaunchers, false);
    int others = 0;
    const DWORD deadline = GetTickCount() + 30000;
    while (others < kLaunchers - 1 && static_cast<LONG>(deadline - GetTickCount()) > 0) {
      for (int i = 0; i < kLaunchers; ++i) {
        if (!ended[i] && launchers[i].Wait(0, &codes[i])) {
          ended[i] = true;
          ++others;
        }
      }
      Sleep(50);
    }
    int running = -1;
    for (int i = 0; i < kLaunchers; ++i) {
      if (ended[i]) continue;
      if (launchers[i].Wait(0, &codes[i])) {
        ++others;
        continue;
      }
      EXPECT_EQ(running, -1) << "round " << round << ": two launchers still run";
      running = i;
    }
    run.ReleaseEngine();
    ASSERT_NE(running, -1) << "round " << round << ": no launcher ran the setup";
    ASSERT_TRUE(launchers[running].Wait(kSetupTimeout, &codes[running])) << round;
    for (int i = 0; i < kLaunchers; ++i) {
      const std::string log = FileText(run.WorkFile("launcher" + std::to_string(i) + ".log"));
      if (i == running) {
        EXPECT_EQ(codes[i], kDone) << "round " << round << "\n" << log;
      } else {
        EXPECT_EQ(codes[i], kAnotherLauncher) << "round " << round << "\n" << log;
        // The log says which: the guard, or the root's claim.
        EXPECT_TRUE(log.find("guard: another launcher is starting or shows its dialog") !=
                        std::string::npos ||
                    log.find("the temporary root is claimed by another launcher") !=
                        std::string::npos)
            << log;
      }
    }
    EXPECT_EQ(others, kLaunchers - 1);
    EXPECT_EQ(run.LogLinesStartingWith("setup: started").size(), 1u) << round;
  }
}

// --- Interrupted ---------------------------------------------------------------

struct InterruptCase {
  const char* name;
  UINT message;
  WPARAM wParam;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const InterruptCase& row, std::ostream* out) { *out << row.name; }

class InterruptedRun : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedRun, ARequestToEndPostedToItsThreadStopsItBeforeTheSetupStarts) {
  const InterruptCase& c = GetParam();
  UnattendedLaunch run;
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  // Posted as soon as the launcher's thread has a queue to take it.
  bool posted = false;
  WaitUntil(
      [&] {
        posted = PostThreadMessageA(run.MainThreadId(), c.message, c.wParam, 0) != FALSE;
        return posted || !run.Running();
      },
      kStopTimeout, 1);
  ASSERT_TRUE(posted) << "the launcher's thread never had a queue to take it";
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kStopTimeout, &exitCode));
  EXPECT_EQ(exitCode, kInterrupted) << FileText(run.LogFile());
  EXPECT_EQ(run.LogLines(), Lines({})) << "no setup started";
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "what was written is removed";
  std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 2u);
  // Taken in the expansion's callback, or at the latest before the setup.
  EXPECT_TRUE(log[log.size() - 2] == "interrupt: a request to end arrived; the expansion stops" ||
              log[log.size() - 2] ==
                  "interrupt: a request to end arrived; the setup is not started")
      << log[log.size() - 2];
  EXPECT_EQ(log.back(), "exit: 10 interrupted");
}

INSTANTIATE_TEST_SUITE_P(
    Unattended, InterruptedRun,
    testing::Values(InterruptCase{"Quit", WM_QUIT, 0}, InterruptCase{"Close", WM_CLOSE, 0},
                    InterruptCase{"EndSession", WM_ENDSESSION, TRUE}),
    test_support::CaseName());

// --- Without /S nothing changes -------------------------------------------

struct InteractiveCase {
  const char* name;
  const char* arguments;
  bool next;  // Next (a whole setup) or Cancel
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const InteractiveCase& row, std::ostream* out) { *out << row.name; }

class InteractiveRun : public testing::TestWithParam<InteractiveCase> {};

TEST_P(InteractiveRun, IgnoresTheCommandLineShowsTheDialogAndEndsWithZero) {
  const InteractiveCase& c = GetParam();
  UnattendedLaunch run;
  ASSERT_TRUE(run.StartWith(c.arguments));
  DialogSeen welcome = end_to_end::WaitForDialogOfProcess(kWelcomeCaption, run.ProcessId());
  ASSERT_TRUE(welcome.found);
  ClickButton(welcome.window, c.next ? IDOK : IDCANCEL);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDone);
  // /LOG counts in an interactive run too: the same step lines.
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].rfind("start: interactive run of ", 0), 0u) << log[0];
  EXPECT_EQ(log[1], "dialog: the welcome dialog is shown");
  EXPECT_EQ(log[2], c.next ? "dialog: Next" : "dialog: Cancel: the installation ends");
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  if (c.next) {
    EXPECT_EQ(log.back(), "exit: 0 done");
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "setup: started " + run.TempRoot() + "\\disk1\\setup.exe"),
              1);
    EXPECT_EQ(run.LogLinesStartingWith("setup: started"),
              Lines({"setup: started \"" + run.TempRoot() + "\\disk1\\setup.exe\""}))
        << "no arguments reach the setup";
    EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"), Lines({"engine: exit code 0"}));
  } else {
    EXPECT_EQ(run.LogLines(), Lines({}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Interactive, InteractiveRun,
    testing::Values(
        InteractiveCase{"SwitchesOfAnUnattendedRunAndNext", "/LOG={log} /Q -- -s", true},
        InteractiveCase{"UnattendedSwitchAfterTheSeparatorAndCancel", "/LOG={log} -- /S",
                        false}),
    test_support::CaseName());

}  // namespace
}  // namespace unattended
