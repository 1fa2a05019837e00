// The job the setup's processes run in, with process trees of the test's own
// helper (process_tree.exe): every process is reported with its exit code,
// the wait lasts until the last of them has ended, a process that lives a
// moment still gives its code, and the job never ends a process itself. On
// the 9x family no job is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/setup/setup_job.h"
#include "launcher/temp_root/orphan_check.h"
#include "tests/support/case_name.h"
#include "tests/support/expected_family.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace test_support;

// Drives no test run chooses, so that these jobs meet no launcher's.
constexpr int kDriveQ = 16;
constexpr int kDriveR = 17;

std::string TreeProgram() { return ModuleFolder() + "\\process_tree.exe"; }

// A process of the helper, started suspended as the launcher starts setup.exe.
struct Suspended {
  PROCESS_INFORMATION process = {};
  bool started = false;
  explicit Suspended(const std::string& description) {
    std::string line = "\"" + TreeProgram() + "\" " + description;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &process) != FALSE;
  }
  ~Suspended() {
    if (!started) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
      ResumeThread(process.hThread);
      WaitForSingleObject(process.hProcess, 30000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

std::vector<std::string>* heard = nullptr;
void Hear(void*, const SetupProcessEnd& end) {
  char text[kProcessEndTextSize];
  FormatProcessEnd(end, text);
  // The ids differ from run to run: the line up to them, and the code.
  std::string line(text);
  const size_t pid = line.find(" (pid ");
  const size_t close = line.find(')', pid);
  if (pid != std::string::npos && close != std::string::npos) line.erase(pid, close + 1 - pid);
  heard->push_back(line);
}

struct TreeCase {
  const char* name;
  std::string tree;  // the helper's description; {marker} = the last process's marker file
  std::vector<std::string> ends;  // as heard, in the order the processes end
  bool anyFailed;
};

class SetupJobWait : public testing::TestWithParam<TreeCase> {};

TEST_P(SetupJobWait, ReportsEveryProcessWithItsCodeAndLastsUntilTheLastHasEnded) {
  if (NamedForNineX()) GTEST_SKIP() << "no job on the 9x family (the test below)";
  const TreeCase& c = GetParam();
  TempFolder folder;
  // The helper reads words: a name without blanks.
  const std::string marker = folder.Join("last.ended");
  std::string tree = c.tree;
  tree.replace(tree.find("{marker}"), 8, marker);

  SetupJob job;
  ASSERT_TRUE(job.Create(kDriveQ));
  EXPECT_STREQ(job.Name(), "Global\\MirvoDst.TempRoot.Q.Job");
  Suspended setup(tree);
  ASSERT_TRUE(setup.started);
  ASSERT_TRUE(job.Assign(setup.process.hProcess, setup.process.dwProcessId));
  ResumeThread(setup.process.hThread);

  std::vector<std::string> ends;
  heard = &ends;
  const SetupJobResult result = job.WaitUntilEmpty(Hear, nullptr);
  heard = nullptr;
  EXPECT_TRUE(FileExists(marker)) << "the wait ended before the last process";
  EXPECT_EQ(ends, c.ends);
  EXPECT_EQ(result.processes, static_cast<int>(c.ends.size()));
  EXPECT_EQ(result.anyFailed, c.anyFailed);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, SetupJobWait,
    testing::Values(
        TreeCase{"a setup program alone", "0 0 {marker}",
                 {"process_tree.exe ended with exit code 0"}, false},
        TreeCase{"a setup program alone that fails", "7 0 {marker}",
                 {"process_tree.exe ended with exit code 7"}, true},
        TreeCase{"a child that lives a moment gives its code", "0 300 {marker} -- 9 0",
                 {"process_tree.exe ended with exit code 9",
                  "process_tree.exe ended with exit code 0"},
                 true},
        TreeCase{"a grandchild outliving setup program and engine is waited for",
                 "0 0 - -- 0 100 - -- 5 800 {marker}",
                 {"process_tree.exe ended with exit code 0",
                  "process_tree.exe ended with exit code 0",
                  "process_tree.exe ended with exit code 5"},
                 true}),
    CaseName());

// A launcher that ends (killed, or its handles closed) leaves its setup
// running, in the job, which the next launcher then finds by its name.
TEST(SetupJob, NeverEndsItsProcessesAndOutlivesTheLauncherWhileTheyRun) {
  if (NamedForNineX()) GTEST_SKIP() << "no job on the 9x family";
  TempFolder folder;
  const std::string marker = folder.Join("ended");
  Suspended setup("3 1500 " + marker);
  ASSERT_TRUE(setup.started);
  {
    SetupJob job;
    ASSERT_TRUE(job.Create(kDriveR));
    ASSERT_TRUE(job.Assign(setup.process.hProcess, setup.process.dwProcessId));
    ResumeThread(setup.process.hThread);
  }
  char running[kOrphanDescriptionSize];
  ASSERT_TRUE(RootSetupRuns(kDriveR, running));
  EXPECT_EQ(std::string(running), "a setup still runs from R:\\~mirvo.tmp: process_tree.exe (pid " +
                                      std::to_string(setup.process.dwProcessId) + ")");
  ASSERT_EQ(WaitForSingleObject(setup.process.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(setup.process.hProcess, &code));
  EXPECT_EQ(code, 3u) << "it ran to its own end";
  EXPECT_TRUE(FileExists(marker));
  // Its process object still names the job, which holds no process now.
  EXPECT_FALSE(RootSetupRuns(kDriveR, running)) << running;
  EXPECT_STREQ(running, "");
}

TEST(OrphanCheck, ADriveWithoutAJobHasNoSetupRunning) {
  char running[kOrphanDescriptionSize] = "sentinel";
  EXPECT_FALSE(RootSetupRuns(kDriveQ + 2, running));
  EXPECT_STREQ(running, "");
}

TEST(SetupJob, IsNotMadeOnThe9xFamily) {
  if (!NamedForNineX()) GTEST_SKIP() << "the NT family makes one (the tests above)";
  SetupJob job;
  EXPECT_FALSE(job.Create(kDriveQ));
}

TEST(FormatProcessEnd, SaysTheCodeOrThatItCannotBeRead) {
  char text[kProcessEndTextSize];
  SetupProcessEnd end;
  end.id = 12;
  end.imageName = "SETUP.EXE";
  end.codeKnown = true;
  end.code = 0;
  FormatProcessEnd(end, text);
  EXPECT_STREQ(text, "SETUP.EXE (pid 12) ended with exit code 0");
  end.codeKnown = false;
  end.imageName = "?";
  FormatProcessEnd(end, text);
  EXPECT_STREQ(text, "? (pid 12) ended; its exit code cannot be read");
  const std::string longName(MAX_PATH - 1, 'n');
  end.imageName = longName.c_str();
  end.codeKnown = true;
  end.code = 4294967295u;
  FormatProcessEnd(end, text);
  EXPECT_EQ(std::string(text).substr(0, MAX_PATH - 1), longName);
  EXPECT_EQ(std::string(text).substr(MAX_PATH - 1), " (pid 12) ended with exit code 4294967295");
}

}  // namespace
