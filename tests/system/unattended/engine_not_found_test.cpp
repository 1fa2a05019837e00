// A setup whose engine shows no window. Where the launcher follows the
// setup's processes (the NT family), that is no failure: the run ends once
// they have ended. Where it cannot (the 9x family), it looks for the engine's
// window for its 20 seconds, then looks once more at whether anything of the
// tree is in use; nothing is, so the tree goes, and the run ends with its
// code for a window that never came.
#include <gtest/gtest.h>

#include "tests/support/held_open.h"
#include "tests/support/process_tools.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

// The stand-in launcher under a name for which the prefix reports Windows 98.
end_to_end::BuildPlaces NineXLauncher() {
  return {BuildPath("tests/system/unattended/nine_x/MirvoDst_9x.exe"),
          BuildPath("standin-distribution")};
}

TEST(EngineNotFound, FollowingTheSetupsProcessesASetupProgramAloneEndsTheRunAtOnce) {
  UnattendedLaunch run;
  run.SetVariable("MIRVO_ENGINE_MODE", "none");
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(60000, &exitCode));
  EXPECT_EQ(exitCode, kDone) << FileText(run.LogFile());
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{});
  EXPECT_EQ(run.LogLinesStartingWith("setup: "),
            (std::vector<std::string>{
                "setup: started \"" + run.TempRoot() + "\\disk1\\setup.exe -s\"",
                "setup: engine mode none, no engine started"}));
  EXPECT_FALSE(FolderExists(run.TempRoot()));

  std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3].substr(0, 17), "setup: SETUP.EXE ");
  EXPECT_EQ(log[log.size() - 2],
            "cleanup: the setup's processes ended; " + run.TempRoot() + " removed");
  EXPECT_EQ(log.back(), "exit: 0 done");
}

TEST(EngineNotFound, OnThe9xFamilyAnEngineEndingAtOnceEndsWithNineAfterTheLooksAndNoTreeIsLeft) {
  UnattendedLaunch run(NineXLauncher());
  run.SetVariable("MIRVO_ENGINE_MODE", "exit:7");
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(60000, &exitCode));
  EXPECT_EQ(exitCode, kEngineNotFound) << FileText(run.LogFile());
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{});
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"),
            std::vector<std::string>{"engine: exit code 7"});
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "nothing of the tree was in use";

  std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "setup: the setup program ended; looking for the engine's window");
  EXPECT_EQ(log[log.size() - 2], "engine: no engine window appeared; nothing of " +
                                     run.TempRoot() + " is in use, so it was removed");
  EXPECT_EQ(log.back(), "exit: 9 engine window not found");
}

// The same on the 9x family with a file of the tree still open when the looks
// end (a program of the setup still reads it): the tree stays, whole.
TEST(EngineNotFound, OnThe9xFamilyAFileInUseWhenTheLooksEndKeepsTheTree) {
  UnattendedLaunch run(NineXLauncher());
  run.SetVariable("MIRVO_ENGINE_MODE", "exit:7");
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  ASSERT_TRUE(run.WaitForLogLine("engine: exit code 7", 60000));
  HeldOpen held(run.TempRoot() + "\\disk1\\SETUP.INI");
  ASSERT_TRUE(held.Held());
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(60000, &exitCode));
  EXPECT_EQ(exitCode, kEngineNotFound) << FileText(run.LogFile());
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{}) << "every file stays";
  std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "engine: no engine window appeared; " + run.TempRoot() + " stays");
  EXPECT_EQ(log.back(), "exit: 9 engine window not found");
}

}  // namespace
}  // namespace unattended
