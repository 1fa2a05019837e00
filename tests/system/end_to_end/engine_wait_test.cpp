// The launcher's wait when the setup program hands over late or not at all.
// Each wait says what it waited for: a setup program that does not end (a
// Wine process hung at its exit) keeps the launcher waiting by design.
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

// What still runs from the root, for the message of a wait that ran out.
std::string StillRunning(const LauncherRun& run) {
  return "still running from the temporary root: " +
         testing::PrintToString(ProcessesRunningFrom(run.TempRoot()));
}

// The setup's processes are followed, not a window: a setup program that
// starts no engine has ended the setup when it ends, and its files go (on
// the 9x family, which has no job, the window wait remains:
// unattended_wait_tests).
TEST(EngineWait, WithoutAnEngineWindowTheRunEndsWithTheSetupProgramAndTheFilesGo) {
  LauncherRun run;
  run.SetVariable("MIRVO_ENGINE_MODE", "none");
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);
  ASSERT_TRUE(run.WaitForLogLine("setup: engine mode none", kSetupTimeout))
      << "the stand-in setup program did not say it starts no engine";

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode))
      << "the launcher waits for the setup's processes to end; " << StillRunning(run);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "nothing runs from the files any more";
}

TEST(EngineWait, AnEngineWindowFiveSecondsLateIsFoundAndWaitedFor) {
  LauncherRun run;
  run.SetVariable("MIRVO_ENGINE_MODE", "late:5000");
  run.HoldEngine();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);

  ASSERT_NE(run.WaitForEngineWindow(kSetupTimeout), nullptr)
      << "no engine window; " << StillRunning(run);
  ASSERT_TRUE(run.WaitForLogLine("engine: finish page shown", kSetupTimeout))
      << "the engine did not show its finish page";
  EXPECT_TRUE(run.Running()) << "the launcher found the late window and waits for its process";
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});

  run.ReleaseEngine();
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode))
      << "the launcher did not end after the engine; " << StillRunning(run);
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(run.LogLines().back(), "engine: finished");
  EXPECT_FALSE(FolderExists(run.TempRoot()));
}

}  // namespace
}  // namespace end_to_end
