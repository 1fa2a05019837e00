// Where MirvoDst.exe /LOG=<file> may write: never inside a temporary root
// X:\~mirvo.tmp, which the launcher clears before it expands and removes
// after the setup (refused with 1 and nothing done, whichever way the path
// names the root). (A relative name that keeps every line in one file:
// inherited_environment_test.cpp and the log's unit test.)
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/system/end_to_end/root_tree.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kRunTimeout = 60000;

// Every entry below a folder with its bytes.
std::map<std::string, std::string> ContentsOf(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& relative : TreeBelow(folder)) {
    std::string bytes = "<folder>";
    ReadFileBytes(folder + "\\" + relative, &bytes);
    contents[relative] = bytes;
  }
  return contents;
}

std::string ShortName(const std::string& path) {
  char shortPath[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
  return length != 0 && length < MAX_PATH ? shortPath : path;
}

struct LogInRootCase {
  const char* name;
  // The /LOG name for the root (X:\~mirvo.tmp of the drive the run chooses);
  // and the file it would be, for the check that none was made.
  std::function<std::string(const std::string& root)> log;
  bool fromTheRoot;  // the launcher starts with the root as its current folder
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LogInRootCase& row, std::ostream* out) { *out << row.name; }

class LogInTheRoot : public testing::TestWithParam<LogInRootCase> {};

TEST_P(LogInTheRoot, IsRefusedAndNothingIsDone) {
  const LogInRootCase& c = GetParam();
  UnattendedLaunch run;
  // A root left from before, with a setup file of its own.
  const std::string root = run.TempRoot();
  ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root + "\\disk1").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(root + "\\disk1\\SETUP.INI", "[Startup]\r\nleft from before\r\n"));
  const std::map<std::string, std::string> before = ContentsOf(root);
  const std::string log = c.log(root);
  ASSERT_TRUE(run.StartWith("/S \"/LOG=" + log + "\" -- -s", c.fromTheRoot ? root.c_str() : nullptr));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kRunTimeout, &exitCode));
  EXPECT_EQ(exitCode, kBadCommandLine);
  EXPECT_EQ(ContentsOf(root), before) << "the root was touched";
  EXPECT_EQ(run.LogLinesStartingWith("setup: "), std::vector<std::string>{}) << "a setup started";
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{});
  RemoveFolderTree(root);
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogInTheRoot,
    testing::Values(
        LogInRootCase{"InTheRoot", [](const std::string& root) { return root + "\\launcher.log"; },
                      false},
        LogInRootCase{"AFileTheSetupReads",
                      [](const std::string& root) { return root + "\\disk1\\SETUP.INI"; },
                      false},
        LogInRootCase{"ByTheRootsShortName",
                      [](const std::string& root) { return ShortName(root) + "\\launcher.log"; },
                      false},
        LogInRootCase{"WithATrailingDot",
                      [](const std::string& root) { return root + ".\\launcher.log"; }, false},
        LogInRootCase{"RelativeFromTheRoot", [](const std::string&) { return "launcher.log"; },
                      true},
        LogInRootCase{"OnADriveThatHasNone",
                      [](const std::string&) { return "Q:\\~mirvo.tmp\\launcher.log"; }, false}),
    CaseName());

}  // namespace
}  // namespace unattended
