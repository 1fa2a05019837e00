// MirvoDst.exe /EXTRACT=<folder> where a layout can go wrong: names too long
// for the distribution's longest path (refused before anything is written,
// or laid out whole), and several launchers into one folder at once (one
// wins with a whole layout, every other ends 14 and leaves nothing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/distribution_listing.h"
#include "tests/support/temp_folder.h"
#include "tests/system/end_to_end/root_tree.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kRunTimeout = 60000;

// The longest full path of a layout folder for the stand-in files:
// MAX_PATH - 1, less the run's own folder's ".~mirvoXXXXXXXX" (15), less
// "\disk1\_INST32I.EX_" (19).
constexpr size_t kLongestLayoutFolder = 225;

// --- Names of every length near MAX_PATH ------------------------------------------

TEST(LayoutName, IsLaidOutWholeOrRefusedBeforeAnythingIsWritten) {
  UnattendedLaunch run;
  const std::string base = run.WorkFile("n");
  ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
  std::vector<size_t> lengths;
  for (size_t length = kLongestLayoutFolder - 2; length <= kLongestLayoutFolder + 2; ++length)
    lengths.push_back(length);
  for (size_t length = 240; length <= 259; ++length) lengths.push_back(length);
  for (size_t length : lengths) {
    SCOPED_TRACE("a full path of " + std::to_string(length) + " characters");
    ASSERT_GT(length, base.size() + 1);
    const std::string folder = base + "\\" + std::string(length - base.size() - 1, 'a');
    ASSERT_EQ(folder.size(), length);
    ASSERT_TRUE(run.StartWith("\"/EXTRACT=" + folder + "\" /LOG={log}"));
    DWORD exitCode = 0xdeadbeef;
    ASSERT_TRUE(run.WaitForEnd(kRunTimeout, &exitCode));
    const std::vector<std::string> log = run.LauncherLog();
    ASSERT_GE(log.size(), 2u);
    if (length <= kLongestLayoutFolder) {
      EXPECT_EQ(exitCode, kDone);
      EXPECT_EQ(TreeBelow(folder), end_to_end::ExpansionPaths(run.ListedFiles()));
      EXPECT_EQ(ExpandedDifferences(folder, end_to_end::DeliveredLauncher().distribution,
                                    run.ListedFiles()),
                std::vector<std::string>{});
      EXPECT_EQ(log.back(), "exit: 0 done");
    } else {
      EXPECT_EQ(exitCode, kBadCommandLine);
      EXPECT_EQ(TreeBelow(base), std::set<std::string>{}) << "something was written";
      EXPECT_EQ(log[log.size() - 2],
                "error: the layout folder's full path is longer than the 225 characters that "
                "the distribution's longest path leaves: " +
                    folder);
      EXPECT_EQ(log.back(), "exit: 1 command line not understood");
    }
    EXPECT_EQ(StagingBeside(folder), std::vector<std::string>{});
    RemoveFolderTree(folder);
    DeleteFileA(run.LogFile().c_str());
  }
}

// --- Several layouts into one folder at once ----------------------------------------

// Launchers started suspended and resumed together, so that they check,
// write and place at the same time.
class LaunchersAtOnce {
 public:
  explicit LaunchersAtOnce(int count) : processes_(count) {}
  ~LaunchersAtOnce() {
    for (PROCESS_INFORMATION& process : processes_) {
      if (process.hProcess == nullptr) continue;
      if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
  LaunchersAtOnce(const LaunchersAtOnce&) = delete;
  LaunchersAtOnce& operator=(const LaunchersAtOnce&) = delete;

  bool Start(const std::string& commandLine) {
    for (PROCESS_INFORMATION& process : processes_) {
      STARTUPINFOA startup = {};
      startup.cb = sizeof startup;
      std::string line = commandLine;
      if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &process)) {
        return false;
      }
    }
    for (PROCESS_INFORMATION& process : processes_) ResumeThread(process.hThread);
    return true;
  }

  // Every exit code, in the order of starting; false on time-out.
  bool Wait(std::vector<DWORD>* codes) {
    for (PROCESS_INFORMATION& process : processes_) {
      if (WaitForSingleObject(process.hProcess, kRunTimeout) != WAIT_OBJECT_0) return false;
      DWORD code = 0xdeadbeef;
      GetExitCodeProcess(process.hProcess, &code);
      codes->push_back(code);
    }
    return true;
  }

 private:
  std::vector<PROCESS_INFORMATION> processes_;
};

struct RaceCase {
  const char* name;
  int launchers;
  bool existsEmpty;  // the folder is there, empty (else it is missing)
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const RaceCase& row, std::ostream* out) { *out << row.name; }

class LayoutsAtOnce : public testing::TestWithParam<RaceCase> {};

constexpr int kRounds = 30;

TEST_P(LayoutsAtOnce, OneWinsWithAWholeLayoutAndEveryOtherEnds14) {
  const RaceCase& c = GetParam();
  UnattendedLaunch run;
  const std::string launcher = end_to_end::DeliveredLauncher().launcher;
  const std::set<std::string> expected = end_to_end::ExpansionPaths(run.ListedFiles());
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = run.WorkFile("share" + std::to_string(round));
    if (c.existsEmpty) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    LaunchersAtOnce launchers(c.launchers);
    ASSERT_TRUE(launchers.Start("\"" + launcher + "\" \"/EXTRACT=" + folder + "\""));
    std::vector<DWORD> codes;
    ASSERT_TRUE(launchers.Wait(&codes));
    int winners = 0;
    for (DWORD code : codes) {
      EXPECT_TRUE(code == kDone || code == kLayoutNotEmpty) << "exit code " << code;
      if (code == kDone) ++winners;
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(TreeBelow(folder), expected);
    EXPECT_EQ(ExpandedDifferences(folder, end_to_end::DeliveredLauncher().distribution,
                                  run.ListedFiles()),
              std::vector<std::string>{});
    EXPECT_EQ(StagingBeside(folder), std::vector<std::string>{});
    if (HasFailure()) return;
    RemoveFolderTree(folder);
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutsAtOnce,
                         testing::Values(RaceCase{"TwoIntoAMissingFolder", 2, false},
                                         RaceCase{"TwoIntoAnEmptyFolder", 2, true},
                                         RaceCase{"ThreeIntoAMissingFolder", 3, false},
                                         RaceCase{"ThreeIntoAnEmptyFolder", 3, true}),
                         CaseName());

}  // namespace
}  // namespace unattended
