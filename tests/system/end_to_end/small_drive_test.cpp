// Runs in a prefix whose only fixed drive is C: with 5 MB (see
// small_drive_prefix.sh): no drive has room, and the launcher asks.
#include <gtest/gtest.h>

#include <set>

#include "launcher/temp_root/drive_choice.h"
#include "tests/system/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

// Starts the launcher, presses Next and checks the question it asks.
DialogSeen AskedForNoRoom(LauncherRun& run, HWND* welcomeWindow) {
  DialogSeen none;
  if (!run.Start()) return none;
  DialogSeen welcome = run.WaitForWelcome();
  if (!welcome.found) return none;
  *welcomeWindow = welcome.window;
  ClickButton(welcome.window, IDOK);
  DialogSeen box = WaitForLauncherBox(run.ProcessId());
  EXPECT_EQ(box.text, kNoSpaceQuestion);
  EXPECT_EQ(box.iconId, 0x7F03u) << "warning icon";
  EXPECT_EQ(box.owner, welcome.window);
  EXPECT_TRUE(box.HasButton(IDOK));
  EXPECT_TRUE(box.DefaultButton() != nullptr && box.DefaultButton()->id == IDCANCEL)
      << "Cancel is the default";
  return box;
}

TEST(NoDriveHasRoom, ThePrefixHasOnlyTheSmallFixedDrive) {
  EXPECT_EQ(GetDriveTypeA("C:\\"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(GetDriveTypeA("Y:\\"), static_cast<UINT>(DRIVE_REMOTE));
  EXPECT_EQ(ChooseTempDrive(), -1);
  EXPECT_TRUE(FileExists(LauncherOnDriveY().launcher));
}

TEST(NoDriveHasRoom, CancelOnTheQuestionEndsWithNothingWritten) {
  LauncherRun run(LauncherOnDriveY());
  HWND welcome = nullptr;
  DialogSeen box = AskedForNoRoom(run, &welcome);
  ASSERT_TRUE(box.found);
  ClickButton(box.window, IDCANCEL);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists("C:\\~mirvo.tmp"));
  EXPECT_TRUE(run.LogLines().empty());
}

// A Cancel posted to the dialog while its question is open (the box's own
// loop dispatches it) is the answer Cancel: the OK given after it starts
// nothing, and the dialog ends only once the question is answered.
TEST(NoDriveHasRoom, ACancelWhileTheQuestionIsOpenIsItsAnswerWhateverTheBoxIsAnsweredWith) {
  LauncherRun run(LauncherOnDriveY());
  HWND welcome = nullptr;
  DialogSeen box = AskedForNoRoom(run, &welcome);
  ASSERT_TRUE(box.found);
  ASSERT_TRUE(PostMessageA(welcome, WM_COMMAND, IDCANCEL, 0));
  // The Cancel is handled by the box's loop; the dialog stays while it is open.
  Sleep(500);
  EXPECT_TRUE(IsWindow(welcome) && IsWindowVisible(welcome)) << "the dialog ended under its question";
  ClickButton(box.window, IDOK);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists("C:\\~mirvo.tmp")) << "nothing written";
  EXPECT_TRUE(run.LogLines().empty()) << "nothing started";
}

// The same, with the launcher's log and a root left from before on C:: the
// Cancel ends the run as a refusal of C: does (no drive with room), before C:
// is claimed, cleared or written, and the log's exit line says so.
TEST(NoDriveHasRoom, ACancelWhileTheQuestionIsOpenEndsAsNoDriveWithRoomAndTouchesNothingOnC) {
  LauncherRun run(LauncherOnDriveY());
  ASSERT_EQ(run.TempRoot(), "C:\\~mirvo.tmp");
  const std::string leftover = run.TempRoot() + "\\disk1\\left.txt";
  ASSERT_TRUE(CreateDirectoryA(run.TempRoot().c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((run.TempRoot() + "\\disk1").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(leftover, "from an earlier run"));
  run.LogSteps();
  HWND welcome = nullptr;
  DialogSeen box = AskedForNoRoom(run, &welcome);
  ASSERT_TRUE(box.found);
  ASSERT_TRUE(PostMessageA(welcome, WM_COMMAND, IDCANCEL, 0));
  Sleep(500);
  ClickButton(box.window, IDOK);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(leftover, &bytes) && bytes == "from an earlier run")
      << "the root on C: was cleared";
  EXPECT_EQ(TreeBelow(run.TempRoot()), (std::set<std::string>{"disk1", "disk1\\left.txt"}));
  EXPECT_TRUE(run.LogLines().empty()) << "nothing started";
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(run.LauncherLogStartingWith("question: There is no enough disk space").size(), 1u);
  EXPECT_EQ(run.LauncherLogStartingWith("drive:"), std::vector<std::string>{}) << "no drive chosen";
  EXPECT_EQ(run.LauncherLogStartingWith("expand:"), std::vector<std::string>{});
  EXPECT_EQ(log.back(), "exit: 4 no drive with room");
}

TEST(NoDriveHasRoom, OkOnTheQuestionExpandsToDriveCAndRunsTheSetup) {
  LauncherRun run(LauncherOnDriveY());
  ASSERT_EQ(run.TempRoot(), "C:\\~mirvo.tmp");
  run.HoldEngine();
  HWND welcome = nullptr;
  DialogSeen box = AskedForNoRoom(run, &welcome);
  ASSERT_TRUE(box.found);
  ClickButton(box.window, IDOK);

  if (run.WaitForEngineWindow(kSetupTimeout) == nullptr) {
    DialogSeen shown = WaitForLauncherBox(run.ProcessId(), 1000);
    FAIL() << "no engine window; the launcher shows: " << (shown.found ? shown.text : "nothing")
           << "; free on C: " << [] {
                ULARGE_INTEGER available{}, total{}, free{};
                GetDiskFreeSpaceExA("C:\\", &available, &total, &free);
                return available.QuadPart;
              }();
  }
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});
  EXPECT_EQ(run.LogLinesStartingWith("setup: started"),
            std::vector<std::string>{"setup: started \"C:\\~mirvo.tmp\\disk1\\setup.exe\""});
  run.ReleaseEngine();
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists("C:\\~mirvo.tmp"));
}

}  // namespace
}  // namespace end_to_end
