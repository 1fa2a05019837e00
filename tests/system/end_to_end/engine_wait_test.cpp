// The launcher's wait for the engine window when the setup program hands over
// late or not at all. (Long cases: about 20 s of polling in the first.)
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

TEST(EngineWait, WithoutAnEngineWindowTheLauncherGivesUpAfterTwentySecondsAndLeavesTheFiles) {
  LauncherRun run;
  run.SetVariable("MIRVO_ENGINE_MODE", "none");
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);
  ASSERT_TRUE(run.WaitForLogLine("setup: engine mode none", kSetupTimeout));
  DWORD setupEnded = GetTickCount();

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  DWORD gaveUp = GetTickCount() - setupEnded;
  EXPECT_EQ(exitCode, 0u);
  // 200 looks with 100 ms between them.
  EXPECT_GE(gaveUp, 19000u) << "the launcher looked for the engine window for about 20 s";
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{})
      << "without the engine's end there is no telling when the files are free";
  printf("[ timings  ] setup ended to launcher gave up: %lu ms\n",
         static_cast<unsigned long>(gaveUp));
}

TEST(EngineWait, AnEngineWindowFiveSecondsLateIsFoundAndWaitedFor) {
  LauncherRun run;
  run.SetVariable("MIRVO_ENGINE_MODE", "late:5000");
  run.HoldEngine();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);

  ASSERT_NE(run.WaitForEngineWindow(kSetupTimeout), nullptr);
  ASSERT_TRUE(run.WaitForLogLine("engine: finish page shown", kSetupTimeout));
  EXPECT_TRUE(run.Running()) << "the launcher found the late window and waits for its process";
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});

  run.ReleaseEngine();
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(run.LogLines().back(), "engine: finished");
  EXPECT_FALSE(FolderExists(run.TempRoot()));
}

}  // namespace
}  // namespace end_to_end
