// Launchers built around a broken distribution: a setup program that cannot
// be started, and an embedded file whose bytes no longer match the manifest.
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

// Starts the launcher and presses Next on its welcome dialog; the message box
// the launcher shows next.
void NextUntilLauncherBox(LauncherRun& run, DialogSeen* welcome, DialogSeen* box) {
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, welcome));
  ClickButton(welcome->window, IDOK);

  *box = WaitForLauncherBox(run.ProcessId(), 30000);
  ASSERT_TRUE(box->found);
}

TEST(BrokenDistribution, ASetupProgramThatCannotStartIsReportedAndTheFilesRemoved) {
  LauncherRun run(VariantLauncher("unstartable_setup"));
  DialogSeen welcome, box;
  ASSERT_NO_FATAL_FAILURE(NextUntilLauncherBox(run, &welcome, &box));
  EXPECT_EQ(box.text, "Cannot run main setup program.");
  EXPECT_EQ(box.iconId, 0x7F01u) << "error icon";
  EXPECT_EQ(box.owner, nullptr) << "the dialog is gone by then";
  EXPECT_FALSE(IsWindow(welcome.window));
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{})
      << "everything was expanded before the start was tried";
  ClickButton(box.window, IDOK);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  EXPECT_TRUE(run.LogLines().empty());
}

TEST(BrokenDistribution, AChangedByteIsCaughtByTheChecksumAndNothingIsLeftOrStarted) {
  LauncherRun run(VariantLauncher("corrupt_payload"));
  DialogSeen welcome, box;
  ASSERT_NO_FATAL_FAILURE(NextUntilLauncherBox(run, &welcome, &box));
  EXPECT_EQ(box.text, "Checksum is incorrect.\r\nInstallation file may be corrupted.");
  EXPECT_EQ(box.iconId, 0x7F01u) << "error icon";
  EXPECT_EQ(box.owner, welcome.window);
  // disk1 was written in full before the changed disk2\data2.cab was met.
  EXPECT_TRUE(FileExists(run.TempRoot() + "\\disk1\\SETUP.EXE"));
  EXPECT_FALSE(FileExists(run.TempRoot() + "\\disk2\\data2.cab"));
  ClickButton(box.window, IDOK);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(run.ExpandedFiles(), std::vector<std::string>{}) << "what was written is removed";
  EXPECT_FALSE(FolderExists(run.TempRoot() + "\\disk1"));
  // The folder being filled stays: its file that was never written counts as
  // not removed, and so does the root above it.
  EXPECT_TRUE(FolderExists(run.TempRoot() + "\\disk2"));
  EXPECT_TRUE(run.LogLines().empty()) << "nothing was started";
}

}  // namespace
}  // namespace end_to_end
