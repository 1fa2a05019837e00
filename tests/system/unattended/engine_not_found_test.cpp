// A setup program that ends at once without an engine: the unattended run
// looks for the engine's window for its 20 seconds, then ends with its code
// and leaves the files (nobody can tell when they are no longer needed).
#include <gtest/gtest.h>

#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

TEST(EngineNotFound, EndsWithItsCodeAfterTheLooksAndLeavesTheFiles) {
  UnattendedLaunch run;
  run.SetVariable("MIRVO_ENGINE_MODE", "none");
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(60000, &exitCode));
  EXPECT_EQ(exitCode, kEngineNotFound);
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{});
  EXPECT_EQ(run.LogLinesStartingWith("setup: "),
            (std::vector<std::string>{
                "setup: started \"" + run.TempRoot() + "\\disk1\\setup.exe -s\"",
                "setup: engine mode none, no engine started"}));
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{}) << "the files stay";

  std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "setup: the setup program ended; looking for the engine's window");
  EXPECT_EQ(log[log.size() - 2], "engine: no engine window appeared; " + run.TempRoot() + " stays");
  EXPECT_EQ(log.back(), "exit: 9 engine window not found");
}

}  // namespace
}  // namespace unattended
