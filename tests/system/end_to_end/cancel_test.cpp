// Cancel at each stage of the welcome dialog, and Next pressed twice.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/system/end_to_end/launcher_run.h"
#include "tests/support/waiting.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;
const char kInterruptQuestion[] = "Do you really want to interrupt installation?";

struct IdleEnding {
  const char* name;
  void (*end)(HWND dialog);
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const IdleEnding& row, std::ostream* out) { *out << row.name; }

const IdleEnding kIdleEndings[] = {
    {"Cancel", [](HWND dialog) { ClickButton(dialog, IDCANCEL); }},
    {"the window-close button",
     [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

class CancelWhileIdle : public testing::TestWithParam<IdleEnding> {};

TEST_P(CancelWhileIdle, EndsTheLauncherWithNothingWrittenOrStarted) {
  const IdleEnding& ending = GetParam();
  LauncherRun run;
  ASSERT_TRUE(run.Start()) << ending.name;
  DialogSeen welcome = run.WaitForWelcome();
  ASSERT_TRUE(welcome.found) << ending.name;
  ending.end(welcome.window);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode)) << ending.name;
  EXPECT_EQ(exitCode, 0u) << ending.name;
  EXPECT_FALSE(FolderExists(run.TempRoot())) << ending.name;
  EXPECT_TRUE(run.LogLines().empty()) << ending.name << ": nothing was started";
}

INSTANTIATE_TEST_SUITE_P(Rows, CancelWhileIdle, testing::ValuesIn(kIdleEndings),
                         test_support::CaseName());

// Waits until the progress bar shows at least `position`: the launcher is
// then inside the callback that reported it, or just past it.
bool WaitForPosition(HWND dialog, unsigned position) {
  HWND bar = GetDlgItem(dialog, 1001);
  return WaitUntil(
      [&] {
        DWORD_PTR now = 0;
        return IsWindow(dialog) &&
               SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 200, &now) != 0 &&
               now >= position;
      },
      60000, 1);
}

void ExpectInterruptQuestion(const DialogSeen& box, HWND dialog) {
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, kInterruptQuestion);
  EXPECT_EQ(box.iconId, 0x7F02u) << "question icon";
  EXPECT_EQ(box.owner, dialog);
  ASSERT_NE(box.DefaultButton(), nullptr);
  EXPECT_EQ(box.DefaultButton()->id, IDNO);
  EXPECT_TRUE(box.HasButton(IDYES));
}

TEST(CancelWhileBusy, YesStopsTheExpansionRemovesTheWrittenFilesAndStartsNothing) {
  LauncherRun run;
  run.LogSteps();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  // Interrupt once disk1 is written, before the large cabinets of disk2..disk4.
  ASSERT_EQ(run.ListedSizes().size(), kStandinPositions.size()) << "the stand-in distribution changed";
  const std::vector<unsigned>& reportable = kStandinPositions;
  const size_t disk1Files = std::count_if(run.ListedFiles().begin(), run.ListedFiles().end(),
                                          [](const std::string& f) { return f.rfind("disk1\\", 0) == 0; });
  ASSERT_LT(disk1Files, reportable.size());
  ClickButton(welcome.window, IDOK);
  ASSERT_TRUE(WaitForPosition(welcome.window, reportable[disk1Files]));
  ClickButton(welcome.window, IDCANCEL);

  DialogSeen box = WaitForLauncherBox(run.ProcessId());
  ExpectInterruptQuestion(box, welcome.window);
  EXPECT_FALSE(run.ExpandedFiles().empty()) << "the expansion stopped halfway";
  ClickButton(box.window, IDYES);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(run.ExpandedFiles(), std::vector<std::string>{}) << "written files removed";
  EXPECT_FALSE(FolderExists(run.TempRoot() + "\\disk1")) << "the finished folder is removed";
  EXPECT_TRUE(run.LogLines().empty()) << "the setup was not started";
  // The question and the user's answer, as asked and as given.
  EXPECT_EQ(run.LauncherLogStartingWith("question:"),
            (std::vector<std::string>{std::string("question: ") + kInterruptQuestion,
                                      "question: answered yes"}));
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "exit: 10 interrupted");
}

struct BusyInterrupt {
  const char* name;
  void (*ask)(HWND dialog);
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const BusyInterrupt& row, std::ostream* out) { *out << row.name; }

const BusyInterrupt kBusyInterrupts[] = {
    {"Cancel", [](HWND dialog) { ClickButton(dialog, IDCANCEL); }},
    {"the window-close button",
     [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"Esc", [](HWND dialog) { PostMessageA(GetDlgItem(dialog, IDCANCEL), WM_KEYDOWN, VK_ESCAPE, 0); }},
};

class CancelWhileBusyEveryWay : public testing::TestWithParam<BusyInterrupt> {};

TEST_P(CancelWhileBusyEveryWay, EveryWayOfCancellingAsksAndNoLetsTheExpansionAndTheSetupGoOn) {
  const BusyInterrupt& interrupt = GetParam();
  LauncherRun run;
  run.LogSteps();
  ASSERT_TRUE(run.Start()) << interrupt.name;
  DialogSeen welcome = run.WaitForWelcome();
  ASSERT_TRUE(welcome.found) << interrupt.name;
  // Both wait in the queue: the first pump of the expansion takes the second.
  ClickButton(welcome.window, IDOK);
  interrupt.ask(welcome.window);

  DialogSeen box = WaitForLauncherBox(run.ProcessId());
  ExpectInterruptQuestion(box, welcome.window);
  ClickButton(box.window, IDNO);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode)) << interrupt.name;
  EXPECT_EQ(exitCode, 0u) << interrupt.name;
  EXPECT_EQ(run.LogLinesStartingWith("setup: started").size(), 1u) << interrupt.name;
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u) << interrupt.name;
  EXPECT_FALSE(FolderExists(run.TempRoot())) << interrupt.name;
  EXPECT_EQ(run.LauncherLogStartingWith("question:"),
            (std::vector<std::string>{std::string("question: ") + kInterruptQuestion,
                                      "question: answered no"}))
      << interrupt.name;
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_FALSE(log.empty()) << interrupt.name;
  EXPECT_EQ(log.back(), "exit: 0 done") << interrupt.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CancelWhileBusyEveryWay, testing::ValuesIn(kBusyInterrupts),
                         test_support::CaseName());

TEST(NextTwice, StartsOneExpansionAndOneSetup) {
  LauncherRun run;
  run.HoldEngine();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  // The second command arrives while the first expansion pumps messages
  // (posted to the dialog itself, so a disabled button cannot absorb it).
  PostMessageA(welcome.window, WM_COMMAND, IDOK, 0);
  PostMessageA(welcome.window, WM_COMMAND, IDOK, 0);
  ProgressSeen progress = ReadProgressUntilGone(welcome.window);
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()))
      << "a second expansion would start the bar again from 0";

  ASSERT_NE(run.WaitForEngineWindow(kSetupTimeout), nullptr);
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});
  run.ReleaseEngine();
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout));
  EXPECT_EQ(run.LogLinesStartingWith("setup: started").size(), 1u);
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "one tree, removed once";
}

}  // namespace
}  // namespace end_to_end
