// MirvoDst.exe /SOURCE=<layout>: a layout that /EXTRACT made, installed
// unattended as /S installs from the temporary root, with every file of the
// layout checked against the launcher's manifest first; a layout that
// differs starts nothing; the layout is never written into.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/support/distribution_listing.h"
#include "tests/support/registry_fixture.h"
#include "tests/system/end_to_end/root_tree.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kRunTimeout = 60000;

std::vector<std::string> Lines(std::initializer_list<std::string> lines) { return lines; }

// A run whose layout /EXTRACT has made, in a folder whose name holds a blank
// (as a share's may).
class SourceRun : public testing::Test {
 protected:
  // The same run makes it (without a log): a second one would end the
  // stand-ins' environment when it goes.
  void SetUp() override {
    ASSERT_TRUE(run_.StartWith("\"/EXTRACT=" + layout_ + "\""));
    DWORD exitCode = 0xdeadbeef;
    ASSERT_TRUE(run_.WaitForEnd(kRunTimeout, &exitCode));
    ASSERT_EQ(exitCode, kDone);
    layoutTree_ = TreeBelow(layout_);
  }

  // Runs the launcher with these arguments to its end.
  DWORD RunToEnd(const std::string& arguments) {
    EXPECT_TRUE(run_.StartWith(arguments));
    DWORD exitCode = 0xdeadbeef;
    bool rootSeen = false;
    EXPECT_TRUE(run_.WaitForEndWatchingTheRoot(kRunTimeout, &exitCode, &rootSeen));
    EXPECT_FALSE(rootSeen || FolderExists(run_.TempRoot())) << "no temporary root, ever";
    EXPECT_EQ(run_.ShownWindows(), Lines({})) << "no dialog, no box";
    return exitCode;
  }

  // The layout as /EXTRACT left it, apart from what the case changed.
  void ExpectLayoutUnchanged(const std::set<std::string>& tree) {
    EXPECT_EQ(TreeBelow(layout_), tree);
  }

  std::string SourceSwitch() const { return "\"/SOURCE=" + layout_ + "\""; }

  UnattendedLaunch run_;
  std::string layout_ = run_.WorkFile("velandrisca share");
  std::set<std::string> layoutTree_;
};

TEST_F(SourceRun, InstallsOverAnInstallationOf11WithoutAWindowAndLeavesTheLayoutAsItWas) {
  const std::string folder = run_.InstallFolder();
  ASSERT_TRUE(run_.PlantInstallation11());
  ASSERT_TRUE(run_.PlantUserSettings11());
  // /S beside /SOURCE changes nothing.
  EXPECT_EQ(RunToEnd("/S " + SourceSwitch() + " /LOG={log} -- -s"), kDone)
      << FileText(run_.LogFile());
  EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Software\\Zorvane Software\\Velandrisca\\General",
                          "Language"),
            "de")
      << "the 1.1 settings were moved";
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, "Software\\Zorvane Software\\Velandrisca 1.1"));
  EXPECT_TRUE(FileExists(folder + "\\Mirvo.exe"));
  ExpectLayoutUnchanged(layoutTree_);
  EXPECT_EQ(ExpandedDifferences(layout_, end_to_end::DeliveredLauncher().distribution,
                                run_.ListedFiles()),
            Lines({}));

  const std::string setup = "\"" + layout_ + "\\disk1\\setup.exe\" -s";
  EXPECT_EQ(run_.LogLinesStartingWith("setup: started"),
            Lines({"setup: started \"" + setup + "\""}))
      << "the setup program as the stand-in saw its command line";
  std::vector<std::string> log = run_.LauncherLog();
  // The launcher's own lines, without the extension's.
  log.erase(std::remove_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.rfind("extension: ", 0) == 0; }),
            log.end());
  EXPECT_EQ(log, Lines({run_.StartLine(), "guard: taken",
                        "source: checking the layout " + layout_ + " against the distribution",
                        "source: every file is there as it was laid out, and nothing else",
                        "setup: started " + setup,
                        "setup: its processes are followed in a job without a name (a layout "
                        "has no temporary root)",
                        "setup: SETUP.EXE (pid N) ended with exit code 0",
                        "setup: _INST32I.EX_ (pid N) ended with exit code 0",
                        "cleanup: the setup's processes ended; the layout is left as it is",
                        "exit: 0 done"}));
}

struct DifferenceCase {
  const char* name;
  bool (*change)(const std::string& layout);
  std::string addedPath;  // what the change adds to the layout's tree ("" nothing)
  std::string logged;     // the source line that names it
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const DifferenceCase& row, std::ostream* out) { *out << row.name; }

bool FlipOneByte(const std::string& layout) {
  std::string bytes;
  const std::string path = layout + "\\disk1\\data1.cab";
  if (!ReadFileBytes(path, &bytes) || bytes.size() < 2000) return false;
  bytes[1999] = static_cast<char>(bytes[1999] ^ 0x10);
  return WriteFileBytes(path, bytes);
}

const DifferenceCase kDifferenceCases[] = {
    {"one changed byte", FlipOneByte, "", "source: changed: disk1\\data1.cab"},
    {"an extra file",
     [](const std::string& layout) { return WriteFileBytes(layout + "\\disk1\\setup.iss", "[x]"); },
     "disk1\\setup.iss", "source: not in the distribution: disk1\\setup.iss"},
};

class DifferentLayout : public SourceRun, public testing::WithParamInterface<DifferenceCase> {};

TEST_P(DifferentLayout, EndsWith5AndStartsNothing) {
  const DifferenceCase& c = GetParam();
  ASSERT_TRUE(c.change(layout_));
  std::set<std::string> changed = layoutTree_;
  if (!c.addedPath.empty()) changed.insert(c.addedPath);
  std::string before;
  ASSERT_TRUE(ReadFileBytes(layout_ + "\\disk1\\data1.cab", &before));

  EXPECT_EQ(RunToEnd(SourceSwitch() + " /LOG={log} -- -s"), kDamagedPayload);
  EXPECT_EQ(run_.LogLines(), Lines({})) << "no setup started";
  ExpectLayoutUnchanged(changed);
  std::string after;
  EXPECT_TRUE(ReadFileBytes(layout_ + "\\disk1\\data1.cab", &after) && after == before);
  EXPECT_EQ(run_.LauncherLog(),
            Lines({run_.StartLine(), "guard: taken",
                   "source: checking the layout " + layout_ + " against the distribution",
                   c.logged,
                   "error: The layout does not hold this launcher's distribution as it was laid "
                   "out; nothing is started.",
                   "exit: 5 embedded file missing or damaged"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, DifferentLayout, testing::ValuesIn(kDifferenceCases),
                         test_support::CaseName());

TEST_F(SourceRun, WithExtractIsRefusedAndNothingIsDone) {
  const std::string other = run_.WorkFile("other");
  EXPECT_EQ(RunToEnd(SourceSwitch() + " /EXTRACT=" + other + " /LOG={log}"), kBadCommandLine);
  EXPECT_FALSE(FolderExists(other));
  EXPECT_EQ(run_.LogLines(), Lines({}));
  EXPECT_EQ(run_.LauncherLog(),
            Lines({run_.StartLine(), "error: /EXTRACT and /SOURCE exclude each other: /SOURCE=",
                   "exit: 1 command line not understood"}));
}

}  // namespace
}  // namespace unattended
