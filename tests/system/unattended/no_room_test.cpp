// Runs in a prefix whose only fixed drive is C: with 5 MB (the end-to-end
// area's small_drive_prefix.sh): no drive has room, and an unattended run,
// having nobody to ask whether to try C: anyway, stops.
#include <gtest/gtest.h>

#include "launcher/temp_root/drive_choice.h"
#include "tests/support/case_name.h"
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

// /EXTRACT onto that drive: its room is judged by the rule of the temporary
// drive before anything is written, and the run ends with its own code.
struct FullDriveLayoutCase {
  const char* name;
  bool existsEmpty;  // the folder is there, empty (else it would be made)
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const FullDriveLayoutCase& row, std::ostream* out) { *out << row.name; }

class LayoutOnTheFullDrive : public testing::TestWithParam<FullDriveLayoutCase> {};

TEST_P(LayoutOnTheFullDrive, EndsWithFifteenAndItsTextAndWritesNothing) {
  const FullDriveLayoutCase& c = GetParam();
  UnattendedLaunch run({std::string("Y:\\") + kStandinLauncher, "Y:\\standin-distribution"});
  const std::string layout = "C:\\share";
  RemoveDirectoryA(layout.c_str());
  if (c.existsEmpty) ASSERT_TRUE(CreateDirectoryA(layout.c_str(), nullptr));
  ASSERT_TRUE(run.StartWith("/EXTRACT=" + layout + " /LOG={log}"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(30000, &exitCode));
  const bool folderThere = FolderExists(layout);
  const std::set<std::string> inFolder = TreeBelow(layout);
  RemoveDirectoryA(layout.c_str());
  EXPECT_EQ(exitCode, kLayoutNoRoom);
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{});
  EXPECT_EQ(folderThere, c.existsEmpty);
  EXPECT_EQ(inFolder, std::set<std::string>{}) << "nothing written";
  EXPECT_FALSE(FolderExists("C:\\~mirvo.tmp"));
  EXPECT_EQ(run.LogLines(), std::vector<std::string>{}) << "nothing started";
  std::vector<std::string> log = run.LauncherLog();
  if (log.size() > 2) log.erase(log.begin(), log.end() - 2);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "error: The drive of the layout folder has no room for the distribution.",
                     "exit: 15 the layout folder's drive has no room"}));
}

INSTANTIATE_TEST_SUITE_P(NoDriveHasRoom, LayoutOnTheFullDrive,
                         testing::Values(FullDriveLayoutCase{"ANewFolder", false},
                                         FullDriveLayoutCase{"AnExistingEmptyFolder", true}),
                         test_support::CaseName());

}  // namespace
}  // namespace unattended
