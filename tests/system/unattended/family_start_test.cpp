// The built launcher, application manifest and all, started as either
// family: a whole silent setup, and the welcome dialog of an interactive run.
// The 9x family, NT 4 and Windows 2000 know no manifest resource; Wine reads
// it whatever version it reports, so these runs show that the launcher's 9x
// paths work beside it, not that Windows 98 ignores it (which it does: an
// unknown resource type is never looked at).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/support/process_tools.h"
#include "tests/support/waiting.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;
using end_to_end::kWelcomeCaption;

constexpr DWORD kSetupTimeout = 60000;

// The prefix's Windows version for a program (empty: the prefix's own).
std::string WineVersionFor(const char* program) {
  const std::string key = std::string("Software\\Wine\\AppDefaults\\") + program;
  char value[32] = {};
  DWORD size = sizeof value - 1;
  if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), "Version", RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return "";
  }
  return value;
}

struct FamilyCase {
  const char* name;
  const char* program;  // its file name under the build folder's path below
  const char* path;
  const char* version;  // what the prefix reports to it
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const FamilyCase& row, std::ostream* out) { *out << row.name; }

end_to_end::BuildPlaces PlacesOf(const FamilyCase& c) {
  return {BuildPath(c.path), BuildPath("standin-distribution")};
}

class LauncherFamily : public testing::TestWithParam<FamilyCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(WineVersionFor(GetParam().program), GetParam().version)
        << "the prefix must report this family to " << GetParam().program;
  }
};

TEST_P(LauncherFamily, RunsAWholeSilentSetup) {
  UnattendedLaunch run(PlacesOf(GetParam()));
  // Where no job can be had (the 9x family) the launcher knows the engine
  // only by its window, looked for every 100 ms: a silent engine that starts
  // nothing at its end may be gone within one look (and the run then ends
  // with 9, as the README says). The engine finishes its script and then
  // waits until the launcher has seen it, so the whole run is what is tested.
  const bool byWindow = std::string(GetParam().version) == "win98";
  if (byWindow) run.HoldEngine();
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  if (byWindow) {
    EXPECT_TRUE(WaitUntil(
        [&] {
          for (const std::string& line : run.LauncherLog())
            if (line.rfind("engine: window found", 0) == 0) return true;
          return false;
        },
        kSetupTimeout))
        << "the launcher saw no engine window:\n" << FileText(run.LogFile());
    run.ReleaseEngine();
  }
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDone) << FileText(run.LogFile());
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  EXPECT_TRUE(run.ShownWindows().empty()) << "the launcher showed no window";
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u) << "the five exports";
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"),
            std::vector<std::string>{"engine: exit code 0"});
}

TEST_P(LauncherFamily, ShowsItsWelcomeDialogAndEndsOnCancel) {
  UnattendedLaunch run(PlacesOf(GetParam()));
  ASSERT_TRUE(run.StartWith("/LOG={log}"));
  DialogSeen welcome = end_to_end::WaitForDialogOfProcess(kWelcomeCaption, run.ProcessId());
  ASSERT_TRUE(welcome.found);
  ClickButton(welcome.window, IDCANCEL);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDone);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "dialog: the welcome dialog is shown");
}

INSTANTIATE_TEST_SUITE_P(
    BothFamilies, LauncherFamily,
    testing::Values(FamilyCase{"NtFamily", "MirvoDst.exe", kStandinLauncher, ""},
                    FamilyCase{"NinexFamily", "MirvoDst_9x.exe",
                               "tests/system/unattended/ninex_family/MirvoDst_9x.exe",
                               "win98"}),
    test_support::CaseName());

}  // namespace
}  // namespace unattended
