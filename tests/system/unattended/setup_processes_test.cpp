// The launcher follows its setup's processes, not a window: an unattended run
// ends when the last process of the setup has ended, each logged with its
// exit code, the tree removed; a setup that refuses at once (the two
// commonest refusals of a deployment, an engine that ends before any window)
// is a failure of the setup, not a broken machine. A launcher killed while
// its setup runs leaves that setup its files: the next launcher sees the
// setup's processes and stops as a busy machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/support/case_name.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/system/end_to_end/root_tree.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;
// The window wait of a launcher that cannot follow the setup lasts 20 s
// after setup.exe ended; a run that ends before this did not take it.
constexpr DWORD kWellBeforeTheWindowWaitMs = 19000;

// The log's "setup: <image> (pid N) ended with exit code C" lines without
// their ids, sorted: the order of ends between processes is the platform's.
std::vector<std::string> ProcessEnds(const UnattendedLaunch& run) {
  std::vector<std::string> ends;
  for (std::string line : run.LauncherLog()) {
    if (line.compare(0, 7, "setup: ") != 0 || line.find(") ended") == std::string::npos) continue;
    const size_t pid = line.find(" (pid ");
    const size_t close = line.find(')', pid);
    if (pid == std::string::npos || close == std::string::npos) continue;
    ends.push_back(line.erase(pid, close + 1 - pid));
  }
  std::sort(ends.begin(), ends.end());
  return ends;
}

// A window of the application's class in this process: the extension's
// check finds Velandrisca running.
class RunningApplication {
 public:
  RunningApplication() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MirvoMasterWindow";
    RegisterClassA(&windowClass);
    window_ = CreateWindowA("MirvoMasterWindow", "Velandrisca", 0, 0, 0, 10, 10, nullptr, nullptr,
                            windowClass.hInstance, nullptr);
  }
  ~RunningApplication() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  RunningApplication(const RunningApplication&) = delete;
  RunningApplication& operator=(const RunningApplication&) = delete;
  bool Running() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

enum class Arrangement { kApplicationRunning, kNewerVersionInstalled, kEngineEndsAtOnce,
                         kHelperOutlivesTheEngine };

struct ProcessesCase {
  const char* name;
  Arrangement arrangement;
  std::vector<std::string> ends;  // sorted
  const char* extensionLine;      // the extension's decision, or null
  DWORD exitCode;                 // the run's
  const char* exitLine;           // the log's last line
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const ProcessesCase& row, std::ostream* out) { *out << row.name; }

class SetupProcesses : public testing::TestWithParam<ProcessesCase> {};

TEST_P(SetupProcesses, EndTheRunWithTheirVerdictLoggedEachAndTheTreeRemovedWithinSeconds) {
  const ProcessesCase& c = GetParam();
  UnattendedLaunch run;
  std::optional<RunningApplication> application;
  switch (c.arrangement) {
    case Arrangement::kApplicationRunning:
      application.emplace();
      ASSERT_TRUE(application->Running());
      break;
    case Arrangement::kNewerVersionInstalled:
      ASSERT_TRUE(CreateDirectoryA(run.InstallFolder().c_str(), nullptr));
      ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE,
                               "Software\\Zorvane Software\\Velandrisca\\1.5", "Version", "1.5"));
      ASSERT_TRUE(RegSetString(
          HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe",
          "Path", run.InstallFolder()));
      break;
    case Arrangement::kEngineEndsAtOnce:
      run.SetVariable("MIRVO_ENGINE_MODE", "exit:7");
      break;
    case Arrangement::kHelperOutlivesTheEngine:
      run.SetVariable("MIRVO_ENGINE_MODE", "linger:1000:5");
      break;
  }

  const DWORD started = GetTickCount();
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode)) << FileText(run.LogFile());
  const DWORD took = GetTickCount() - started;

  EXPECT_EQ(exitCode, c.exitCode) << FileText(run.LogFile());
  EXPECT_EQ(ProcessEnds(run), c.ends) << FileText(run.LogFile());
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "the tree is removed";
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{});
  EXPECT_LT(took, kWellBeforeTheWindowWaitMs) << "the run took the window wait";
  if (c.extensionLine != nullptr) {
    const std::string prefix = c.extensionLine;
    const std::vector<std::string> log = run.LauncherLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string& line) {
                              return line.compare(0, prefix.size(), prefix) == 0;
                            }),
              1)
        << FileText(run.LogFile());
  }
  EXPECT_EQ(run.LogLinesStartingWith("engine: window found").size(), 0u);
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2],
            "cleanup: the setup's processes ended; " + run.TempRoot() + " removed");
  EXPECT_EQ(log.back(), c.exitLine);
}

INSTANTIATE_TEST_SUITE_P(
    Unattended, SetupProcesses,
    testing::Values(
        ProcessesCase{"the application running",
                      Arrangement::kApplicationRunning,
                      {"setup: SETUP.EXE ended with exit code 0",
                       "setup: _INST32I.EX_ ended with exit code 1"},
                      "extension: Velandrisca is running", kApplicationRunning,
                      "exit: 16 Velandrisca is running: close it and run again"},
        ProcessesCase{"a newer version installed",
                      Arrangement::kNewerVersionInstalled,
                      {"setup: SETUP.EXE ended with exit code 0",
                       "setup: _INST32I.EX_ ended with exit code 1"},
                      "extension: Setup detected previous installation of Velandrisca 1.5 ",
                      kNewerVersionInstalled,
                      "exit: 17 a newer version is installed: nothing was changed"},
        ProcessesCase{"an engine that ends at once with 7 and no window",
                      Arrangement::kEngineEndsAtOnce,
                      {"setup: SETUP.EXE ended with exit code 0",
                       "setup: _INST32I.EX_ ended with exit code 7"},
                      nullptr, kSetupFailed, "exit: 13 the setup reported a failure"},
        ProcessesCase{"a helper that ends with 5 after setup.exe and the engine",
                      Arrangement::kHelperOutlivesTheEngine,
                      {"setup: SETUP.EXE ended with exit code 0",
                       "setup: _INST32I.EX_ ended with exit code 0",
                       "setup: _INST32I.EX_ ended with exit code 5"},
                      nullptr, kSetupFailed, "exit: 13 the setup reported a failure"}),
    CaseName());

// A deployment tool (or a user) kills a launcher whose setup runs, and starts
// it again at once. The engine holds no file open at that moment; the setup's
// processes are in the root's job, which the second launcher finds.
TEST(KilledUnattendedLauncher, TheNextOneEndsWithThreeAndTheRunningSetupKeepsEveryFile) {
  UnattendedLaunch first;
  first.HoldEngine();
  ASSERT_TRUE(first.StartWith("/S /LOG={log} -- -s"));
  ASSERT_TRUE(first.WaitForLogLine("engine: finish options", kSetupTimeout))
      << FileText(first.LogFile());
  const std::string root = first.TempRoot();
  // The distribution's files, and the file in which the setup would say why
  // it stopped.
  const std::set<std::string> expanded = TreeBelow(root);
  ASSERT_EQ(first.ExpandedDifferences(), std::vector<std::string>{});
  {
    HANDLE launcher = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, first.ProcessId());
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(TerminateProcess(launcher, 1));
    EXPECT_EQ(WaitForSingleObject(launcher, 15000), WAIT_OBJECT_0);
    CloseHandle(launcher);
  }

  // Started as a deployment tool would, beside the first run's state: a
  // second run of the test's own would begin by clearing the root.
  const std::string launcher = end_to_end::DeliveredLauncher().launcher;
  const std::string secondLog = first.WorkFile("second.log");
  ChildProcess second;
  ASSERT_TRUE(second.Start("\"" + launcher + "\" /S \"/LOG=" + secondLog + "\" -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(second.Wait(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kAnotherLauncher) << FileText(secondLog);
  const std::vector<std::string> log = end_to_end::LogFileLines(secondLog);
  ASSERT_GE(log.size(), 3u);
  const std::string running = "expand: a setup still runs from " + root + ":";
  EXPECT_EQ(log[log.size() - 3].substr(0, running.size()), running) << FileText(secondLog);
  EXPECT_NE(log[log.size() - 3].find(" _INST32I.EX_ (pid "), std::string::npos)
      << "the log names the engine";
  EXPECT_EQ(log[log.size() - 2], "error: Cannot create temporary directory.");
  EXPECT_EQ(log.back(), "exit: 3 another launcher is running");
  EXPECT_EQ(first.LogLinesStartingWith("setup: started").size(), 1u) << "nothing started";
  EXPECT_EQ(TreeBelow(root), expanded) << "every file of the running setup is still there";
  EXPECT_EQ(first.ExpandedDifferences(), std::vector<std::string>{});

  // The orphaned setup runs to its end with its files; nobody removes them.
  first.ReleaseEngine();
  ASSERT_TRUE(first.WaitForLogLine("engine: finished", kSetupTimeout));
  EXPECT_EQ(first.LogLinesStartingWith("setup: started").size(), 1u) << "only one setup ran";
  EXPECT_EQ(TreeBelow(root), expanded);
  // What the setup installed goes with the first run's state.
  first.End();

  // Its processes gone, the next launcher clears the leftover root and runs.
  StandinEnvironment thirdState;
  const std::string thirdLog = first.WorkFile("third.log");
  ChildProcess third;
  ASSERT_TRUE(third.Start("\"" + launcher + "\" /S \"/LOG=" + thirdLog + "\" -- -s"));
  ASSERT_TRUE(third.Wait(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDone) << FileText(thirdLog);
  EXPECT_FALSE(FolderExists(root));
}

}  // namespace
}  // namespace unattended
