// A whole MirvoDst.exe /S run for each reason the extension's check stops
// the setup: the deployment tool reads "try again later" (16: Velandrisca is
// running) apart from "not applicable" (17: a newer version is installed)
// and from a failure (13), and the machine is left as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/case_name.h"
#include "tests/support/exit_codes.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/waiting.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;
constexpr DWORD kApplicationRunning = exit_codes::kApplicationRunning;
constexpr DWORD kNewerVersionInstalled = exit_codes::kNewerVersionInstalled;

constexpr char kProduct[] = "Software\\Zorvane Software\\Velandrisca";
constexpr char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";
constexpr char kRunningText[] =
    "extension: Velandrisca is running. It is recommended to exit it before installing. "
    "Continue anyway? (unattended: No)";

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The application's stand-in, its main window up, ended with the case.
class RunningApplication {
 public:
  bool Start() {
    if (!process_.Start("\"" + BuildPath("standins/mirvo_app/Mirvo.exe") + "\"")) return false;
    return WaitUntil([] { return FindWindowA("MirvoMasterWindow", nullptr) != nullptr; }, 15000);
  }
  ~RunningApplication() {
    if (process_.Handle() != nullptr) TerminateProcess(process_.Handle(), 0);
    process_.Wait(15000);
  }

 private:
  ChildProcess process_;
};

// What a stop leaves: the code, no window, the temporary root gone, nothing
// of 1.4 written, the extension's line; and the end of the log: the reason
// the setup gave, the cleanup, the exit line.
void ExpectStopped(UnattendedLaunch& run, DWORD expectedCode, const std::string& extensionLine,
                   const std::string& reasonLine, const std::string& exitLine) {
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode)) << FileText(run.LogFile());
  EXPECT_EQ(exitCode, expectedCode) << FileText(run.LogFile());
  EXPECT_EQ(run.ShownWindows(), std::vector<std::string>{});
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "the temporary root is removed";
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, std::string(kProduct) + "\\1.4"));
  EXPECT_FALSE(FileExists(run.InstallFolder() + "\\Mirvo.exe")) << "nothing installed";
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"),
            std::vector<std::string>{"engine: exit code 1"})
      << "the engine's own code says only that the script stopped";
  const std::vector<std::string> log = run.LauncherLog();
  EXPECT_TRUE(Contains(log, extensionLine)) << FileText(run.LogFile());
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], reasonLine);
  const std::string removed = run.TempRoot() + " removed";
  EXPECT_TRUE(log[log.size() - 2].rfind("cleanup: ", 0) == 0 &&
              log[log.size() - 2].size() > removed.size() &&
              log[log.size() - 2].compare(log[log.size() - 2].size() - removed.size(),
                                          removed.size(), removed) == 0)
      << log[log.size() - 2];
  EXPECT_EQ(log.back(), exitLine);
}

TEST(SetupStopCodes, VelandriscaRunningEndsWith16AndChangesNothing) {
  UnattendedLaunch run;
  RunningApplication application;
  ASSERT_TRUE(application.Start());
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  ExpectStopped(run, kApplicationRunning, kRunningText,
                "setup: the setup stopped: Velandrisca is running",
                "exit: 16 Velandrisca is running: close it and run again");
}

TEST(SetupStopCodes, ANewerVersionInstalledEndsWith17AndLeavesItAsItWas) {
  UnattendedLaunch run;
  const std::string folder = run.WorkFile("Velandrisca 1.5");
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(RegCreatePath(HKEY_LOCAL_MACHINE, std::string(kProduct) + "\\1.5"));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kAppPath, "Path", folder));
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  ExpectStopped(run, kNewerVersionInstalled,
                "extension: Setup detected previous installation of Velandrisca 1.5 in the folder "
                "\"" + folder + "\" and will continue current installation into this folder.  "
                "Continue installation? (unattended: No)",
                "setup: the setup stopped: Velandrisca 1.5, a newer version, is installed",
                "exit: 17 a newer version is installed: nothing was changed");
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, std::string(kProduct) + "\\1.5"));
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kAppPath, "Path"), folder);
  EXPECT_EQ(TreeBelow(folder), std::set<std::string>{}) << "nothing installed into 1.5's folder";
}

}  // namespace
}  // namespace unattended
