// The reader of another process's environment, on a program started here
// with variables of the test's choosing, read while it runs.
#include <gtest/gtest.h>

#include "tests/support/process_environment.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"
#include "tests/support/waiting.h"

namespace test_support {
namespace {

// The session's keeper program: it shows nothing and runs until ended; the
// file named on its command line tells that it has started.
class RunningProgram {
 public:
  RunningProgram() {
    const std::string ready = folder_.Join("ready");
    started_ = program_.Start("\"" + BuildPath("tests/support/wine_keeper.exe") + "\" " + ready) &&
               WaitUntil([&] { return FileExists(ready); }, 15000, 10);
  }
  ~RunningProgram() {
    TerminateProcess(program_.Handle(), 0);
    program_.Wait(5000);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return started_; }
  DWORD Id() const { return program_.Id(); }

 private:
  TempFolder folder_;
  ChildProcess program_;
  bool started_ = false;
};

TEST(ProcessEnvironment, ReadsWhatTheProgramInheritedAndTellsAnAbsentVariable) {
  SetEnvironmentVariableA("MIRVO_READER_PROBE", "C:\\a folder\\with spaces.log");
  SetEnvironmentVariableA("MIRVO_READER_EMPTY", "");
  SetEnvironmentVariableA("MIRVO_READER_GONE", nullptr);
  RunningProgram program;
  SetEnvironmentVariableA("MIRVO_READER_PROBE", nullptr);
  SetEnvironmentVariableA("MIRVO_READER_EMPTY", nullptr);
  ASSERT_TRUE(program.Started());

  std::string value = "untouched";
  EXPECT_EQ(ReadProcessVariable(program.Id(), "MIRVO_READER_PROBE", &value), VariableRead::kFound);
  EXPECT_EQ(value, "C:\\a folder\\with spaces.log");
  EXPECT_EQ(ReadProcessVariable(program.Id(), "mirvo_reader_probe", &value), VariableRead::kFound)
      << "letter case ignored";
  EXPECT_EQ(ReadProcessVariable(program.Id(), "MIRVO_READER_EMPTY", &value), VariableRead::kFound);
  EXPECT_EQ(value, "");
  value = "untouched";
  EXPECT_EQ(ReadProcessVariable(program.Id(), "MIRVO_READER_GONE", &value), VariableRead::kAbsent);
  EXPECT_EQ(ReadProcessVariable(program.Id(), "MIRVO_READER", &value), VariableRead::kAbsent)
      << "a name is matched whole, not as the start of another";
  EXPECT_EQ(value, "untouched");
}

TEST(ProcessEnvironment, NoSuchProcessIsUnreadableNotAbsent) {
  std::string value = "untouched";
  EXPECT_EQ(ReadProcessVariable(0xFFFFFFF0u, "PATH", &value), VariableRead::kUnreadable);
  EXPECT_EQ(value, "untouched");
}

}  // namespace
}  // namespace test_support
