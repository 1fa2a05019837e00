// Faults during a whole run: the temporary root's name taken by a file, and
// the setup engine killed while the launcher waits for it.
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"
#include "tests/system/end_to_end/root_tree.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

// A file named ~mirvo.tmp may be a user's own: it is left as it is, and the
// launcher says it cannot make its folder.
TEST(RunFaults, ARootNameTakenByAFileIsLeftAndNothingStarts) {
  LauncherRun run;
  const std::string root = run.TempRoot();
  ASSERT_TRUE(WriteFileBytes(root, "a file of the user's"));

  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ASSERT_NO_FATAL_FAILURE(ExpectRootRefused(run, welcome));

  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(root, &bytes));
  EXPECT_EQ(bytes, "a file of the user's");
  EXPECT_TRUE(DeleteFileA(root.c_str()));
}

TEST(RunFaults, TheEngineKilledWhileTheLauncherWaitsEndsItAndTheTreeIsRemoved) {
  LauncherRun run;
  run.HoldEngine();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);
  ASSERT_NE(run.WaitForEngineWindow(kSetupTimeout), nullptr);
  ASSERT_TRUE(run.WaitForLogLine("engine: finish page shown", kSetupTimeout));
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});

  ASSERT_TRUE(run.KillEngine());

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "the whole tree went";
  EXPECT_TRUE(run.LogLinesStartingWith("engine: finished").empty()) << "the engine never ended itself";
}

}  // namespace
}  // namespace end_to_end
