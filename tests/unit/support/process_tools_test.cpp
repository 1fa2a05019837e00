// The clean-up of processes the cases leave behind: a program is ended only
// while it is the one the case means (a process id from a log may by now be
// another test program's), and whatever still runs from a folder is found
// and ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"
#include "tests/support/waiting.h"

namespace {

using test_support::TempFolder;

// A program that keeps running until it is ended: the session's keeper,
// copied into a folder of the test's own as setup.exe.
class RunningSetup : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileA(test_support::BuildPath("tests/support/wine_keeper.exe").c_str(),
                          setup_.c_str(), FALSE));
    ASSERT_TRUE(child_.Start("\"" + setup_ + "\" " + ready_));
    ASSERT_TRUE(test_support::WaitUntil([&] { return test_support::FileExists(ready_); }, 30000))
        << "the copy did not come up";
  }
  TempFolder folder_;
  const std::string setup_ = folder_.Join("setup.exe");
  const std::string ready_ = folder_.Join("ready");
  test_support::ChildProcess child_;
};

TEST_F(RunningSetup, IsOpenedByItsIdAsTheProgramItIs) {
  HANDLE process = test_support::OpenProcessRunning(child_.Id(), "SETUP.EXE", PROCESS_TERMINATE);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(TerminateProcess(process, 7)) << "with the right asked for";
  CloseHandle(process);
  DWORD exitCode = 0;
  ASSERT_TRUE(child_.Wait(15000, &exitCode));
  EXPECT_EQ(exitCode, 7u);
}

TEST_F(RunningSetup, IsNotOpenedByItsIdAsAnotherProgramOrOnceItHasEnded) {
  EXPECT_EQ(test_support::OpenProcessRunning(child_.Id(), "Mirvo.exe", PROCESS_TERMINATE), nullptr)
      << "the id is another program's";
  TerminateProcess(child_.Handle(), 1);
  ASSERT_TRUE(child_.Wait(15000));
  EXPECT_EQ(test_support::OpenProcessRunning(child_.Id(), "setup.exe", PROCESS_TERMINATE), nullptr)
      << "it has ended";
}

TEST_F(RunningSetup, IsFoundRunningFromItsFolderAndEnded) {
  EXPECT_EQ(test_support::ProcessesRunningFrom(folder_.Path()), std::vector<std::string>{setup_});
  const std::string prefix = folder_.Path().substr(0, folder_.Path().size() - 1);
  EXPECT_EQ(test_support::ProcessesRunningFrom(prefix), std::vector<std::string>{})
      << "a folder whose name only begins the same";
  EXPECT_EQ(test_support::EndProcessesRunningFrom(folder_.Path()), std::vector<std::string>{setup_});
  DWORD exitCode = 0;
  ASSERT_TRUE(child_.Wait(0, &exitCode)) << "ended and waited for";
  EXPECT_EQ(exitCode, 1u);
  EXPECT_EQ(test_support::ProcessesRunningFrom(folder_.Path()), std::vector<std::string>{});
}

}  // namespace
