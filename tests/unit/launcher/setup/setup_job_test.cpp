// The job the setup's processes run in, with process trees of the test's own
// helper (process_tree.exe): every process is reported with its exit code,
// the wait lasts until the last of them has ended, a process that lives a
// moment still gives its code, and the job never ends a process itself. On
// the 9x family no job is made.
#include <gtest/gtest.h>

#include <algorithm>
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

// The helper as built: a program outside the setup's places (as the
// application the setup starts is).
std::string BuiltTreeProgram() { return ModuleFolder() + "\\process_tree.exe"; }

// A copy of the helper in the temporary folder, where a setup's engine runs
// from.
class TreeProgramCopy {
 public:
  TreeProgramCopy() : path_(folder_.Join("process_tree.exe")) {
    copied_ = CopyFileA(BuiltTreeProgram().c_str(), path_.c_str(), TRUE) != FALSE;
  }
  bool Copied() const { return copied_; }
  const std::string& Path() const { return path_; }

 private:
  TempFolder folder_;
  std::string path_;
  bool copied_ = false;
};

// A process of the helper, started suspended as the launcher starts setup.exe.
struct Suspended {
  PROCESS_INFORMATION process = {};
  bool started = false;
  Suspended(const std::string& program, const std::string& description) {
    std::string line = "\"" + program + "\" " + description;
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
std::vector<DWORD> ranOn;  // the ids of the processes reported to run on
void Hear(void*, const SetupProcessEnd& end) {
  if (end.runsOn) ranOn.push_back(end.id);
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
  // The helper's description: {marker} = the marker file of the process the
  // wait must outlast, {app} = the helper's image outside the setup's places.
  std::string tree;
  std::vector<std::string> ends;  // as heard, in any order (a loaded machine starts a
                                  // process late, so a child may end after its parent)
  bool anyFailed;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const TreeCase& row, std::ostream* out) { *out << row.name; }

void Replace(std::string& text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

class SetupJobWait : public testing::TestWithParam<TreeCase> {};

TEST_P(SetupJobWait, ReportsEveryProcessWithItsCodeAndLastsUntilTheLastHasEnded) {
  if (NamedForNineX()) GTEST_SKIP() << "no job on the 9x family (the test below)";
  const TreeCase& c = GetParam();
  TempFolder folder;
  // The helper reads words: names without blanks.
  const std::string marker = folder.Join("last.ended");
  std::string tree = c.tree;
  Replace(tree, "{marker}", marker);
  Replace(tree, "{app}", BuiltTreeProgram());
  TreeProgramCopy program;
  ASSERT_TRUE(program.Copied());

  SetupJob job;
  ASSERT_TRUE(job.Create(folder.Path().c_str(), kDriveQ));
  EXPECT_STREQ(job.Name(), "Global\\MirvoDst.TempRoot.Q.Job");
  Suspended setup(program.Path(), tree);
  ASSERT_TRUE(setup.started);
  ASSERT_TRUE(job.Assign(setup.process.hProcess, setup.process.dwProcessId));
  ResumeThread(setup.process.hThread);

  std::vector<std::string> ends;
  heard = &ends;
  ranOn.clear();
  const SetupJobResult result = job.WaitUntilEmpty(Hear, nullptr);
  heard = nullptr;
  // The application a case leaves running goes now, with the job's last
  // process, so that the next case finds the job's name free.
  for (DWORD id : ranOn) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (process == nullptr) continue;
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
  if (c.tree.find("{marker}") != std::string::npos)
    EXPECT_TRUE(FileExists(marker)) << "the wait ended before the last process";
  std::vector<std::string> expected = c.ends;
  std::sort(ends.begin(), ends.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ends, expected);
  int ended = 0;
  for (const std::string& end : c.ends) ended += end.find(" ended") != std::string::npos ? 1 : 0;
  EXPECT_EQ(result.processes, ended);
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
                 true},
        TreeCase{"the application started from elsewhere runs on and is not waited for",
                 "0 300 {marker} -- ={app} 4 5000 -",
                 {"process_tree.exe ended with exit code 0",
                  "process_tree.exe runs on: started by the setup, not part of it"},
                 false}),
    CaseName());

// A launcher that ends (killed, or its handles closed) leaves its setup
// running, in the job, which the next launcher then finds by its name.
TEST(SetupJob, NeverEndsItsProcessesAndOutlivesTheLauncherWhileTheyRun) {
  if (NamedForNineX()) GTEST_SKIP() << "no job on the 9x family";
  TempFolder folder;
  const std::string marker = folder.Join("ended");
  TreeProgramCopy program;
  ASSERT_TRUE(program.Copied());
  Suspended setup(program.Path(), "3 1500 " + marker);
  ASSERT_TRUE(setup.started);
  {
    SetupJob job;
    ASSERT_TRUE(job.Create(folder.Path().c_str(), kDriveR));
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
  EXPECT_FALSE(job.Create("C:\\", kDriveQ));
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
  // A name no path can have gives way to "?": the line stays whole.
  const std::string tooLong(kProcessEndTextSize, 'n');
  end.imageName = tooLong.c_str();
  end.runsOn = true;
  FormatProcessEnd(end, text);
  EXPECT_STREQ(text, "? (pid 12) runs on: started by the setup, not part of it");
}

}  // namespace
