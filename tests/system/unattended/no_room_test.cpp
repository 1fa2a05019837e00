// Runs in a prefix whose only fixed drive is C: with 5 MB (the end-to-end
// area's small_drive_prefix.sh): no drive has room, and an unattended run,
// having nobody to ask whether to try C: anyway, stops.
#include <gtest/gtest.h>

#include "launcher/temp_root/drive_choice.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

TEST(NoDriveHasRoom, TheUnattendedRunStopsWithItsCodeAndWritesNothing) {
  ASSERT_EQ(ChooseTempDrive(), -1) << "the prefix has only the small drive";
  UnattendedLaunch run({std::string("Y:\\") + kStandinLauncher, "Y:\\standin-distribution"});
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(30000, &exitCode));
  EXPECT_EQ(exitCode, kNoDriveWithRoom);
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{}) << "no question asked";
  EXPECT_FALSE(FolderExists("C:\\~mirvo.tmp"));
  EXPECT_EQ(run.LogLines(), std::vector<std::string>{}) << "no setup started";
  EXPECT_EQ(run.LauncherLog(),
            (std::vector<std::string>{
                run.StartLine(),
                "guard: taken",
                "error: There is no enough disk space on the hard drive to expand temporary "
                "setup files. It is recommended to free additional space and run installation "
                "again. However, you may try to continue installation anyway by expanding files "
                "to the drive C:",
                "drive: no drive has room; unattended, C: is not tried",
                "exit: 4 no drive with room",
            }));
}

}  // namespace
}  // namespace unattended
