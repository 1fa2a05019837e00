// What the setup inherits of the launcher's mode: MIRVO_UNATTENDED=1 and
// MIRVO_LOG, the /LOG file's full path, from an unattended launcher; neither
// from an interactive one, whatever the launcher itself inherited. Read from
// the running engine's own environment while it is held, and seen in what
// the extension then does: a box with a user there.
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/process_environment.h"
#include "tests/support/window_search.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;
constexpr char kExtensionCaption[] = "Velandrisca Setup";
constexpr char kUnset[] = "(unset)";

std::string VariableOf(DWORD processId, const char* name) {
  std::string value;
  switch (ReadProcessVariable(processId, name, &value)) {
    case VariableRead::kFound: return value;
    case VariableRead::kAbsent: return kUnset;
    case VariableRead::kUnreadable: break;
  }
  return "(unreadable)";
}

// The folder the run's own files are in (its log among them).
std::string WorkFolder(const UnattendedLaunch& run) {
  const std::string log = run.LogFile();
  return log.substr(0, log.find_last_of('\\'));
}

struct InheritCase {
  const char* name;
  const char* arguments;     // {log}: the run's log file, by its full path
  bool inWorkFolder;         // started in the run's own folder (else this program's)
  bool interactive;          // the welcome dialog is answered with Next
  const char* givenUnattended;  // MIRVO_UNATTENDED in the launcher's own environment
  const char* givenLog;         // MIRVO_LOG there ({log}: the run's log file)
  const char* unattended;    // what the engine has ("(unset)": nothing)
  const char* log;           // what the engine has ({log}: the run's log file)
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const InheritCase& row, std::ostream* out) { *out << row.name; }

class WhatTheSetupInherits : public testing::TestWithParam<InheritCase> {};

TEST_P(WhatTheSetupInherits, IsTheModeAndTheLogsFullPath) {
  const InheritCase& c = GetParam();
  UnattendedLaunch run;
  run.HoldEngine();
  auto expand = [&](const char* text) {
    std::string out = text == nullptr ? "" : text;
    const size_t at = out.find("{log}");
    if (at != std::string::npos) out.replace(at, 5, run.LogFile());
    return out;
  };
  const std::string folder = WorkFolder(run);
  const std::string givenLog = expand(c.givenLog);
  run.SetVariable("MIRVO_UNATTENDED", c.givenUnattended);
  run.SetVariable("MIRVO_LOG", c.givenLog == nullptr ? nullptr : givenLog.c_str());
  const bool started = run.StartWith(c.arguments, c.inWorkFolder ? folder.c_str() : nullptr);
  run.SetVariable("MIRVO_UNATTENDED", nullptr);
  run.SetVariable("MIRVO_LOG", nullptr);
  ASSERT_TRUE(started);
  if (c.interactive) {
    DialogSeen welcome = end_to_end::WaitForDialogOfProcess(kWelcomeCaption, run.ProcessId());
    ASSERT_TRUE(welcome.found);
    ClickButton(welcome.window, IDOK);
  }

  HWND engine = run.WaitForEngineWindow(kSetupTimeout);
  ASSERT_NE(engine, nullptr) << FileText(run.LogFile());
  const DWORD engineProcess = ProcessOfWindow(engine);
  EXPECT_EQ(VariableOf(engineProcess, "MIRVO_UNATTENDED"), c.unattended);
  EXPECT_EQ(VariableOf(engineProcess, "MIRVO_LOG"), expand(c.log));
  run.ReleaseEngine();

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDone);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  // A relative /LOG is the file in the folder the launcher started in.
  if (std::string(c.arguments).find("/LOG=") != std::string::npos) {
    const std::vector<std::string> log = run.LauncherLog();
    ASSERT_FALSE(log.empty()) << "no log at " << run.LogFile();
    EXPECT_EQ(log.back(), "exit: 0 done");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, WhatTheSetupInherits,
    testing::Values(
        InheritCase{"UnattendedWithALog", "/S /LOG={log} -- -s", false, false, nullptr, nullptr,
                    "1", "{log}"},
        InheritCase{"ARelativeLogAsItsFullPath", "/S /LOG=launcher.log -- -s", true, false,
                    nullptr, nullptr, "1", "{log}"},
        InheritCase{"ARelativeLogWithDotsAsItsFullPath",
                    "/S \"/LOG=.\\no such folder\\..\\launcher.log\" -- -s", true, false, nullptr,
                    nullptr, "1", "{log}"},
        InheritCase{"UnattendedWithoutALogHandsNoLogDown", "/S -- -s", false, false, "0",
                    "C:\\deploy\\another.log", "1", kUnset},
        InheritCase{"InteractiveHandsDownNeitherItInherited", "", false, true, "1", "{log}",
                    kUnset, kUnset},
        InheritCase{"InteractiveWithALogHandsDownNeither", "/LOG={log}", false, true, "1",
                    "C:\\deploy\\another.log", kUnset, kUnset}),
    test_support::CaseName());

// Velandrisca 1.1 installed: the extension has a notice to show. With a user
// at an interactive launcher the box is shown, even when whoever started the
// launcher had MIRVO_UNATTENDED=1 in its environment, and nothing is logged
// for nobody.
TEST(WhatTheSetupInherits, AnInteractiveLaunchersSetupShowsItsBoxesWhateverTheLauncherInherited) {
  UnattendedLaunch run;
  const std::string folder = run.InstallFolder();
  ASSERT_TRUE(run.PlantInstallation11());
  const std::string inheritedLog = run.WorkFile("inherited.log");
  run.SetVariable("MIRVO_UNATTENDED", "1");
  run.SetVariable("MIRVO_LOG", inheritedLog.c_str());
  const bool started = run.StartWith("");
  run.SetVariable("MIRVO_UNATTENDED", nullptr);
  run.SetVariable("MIRVO_LOG", nullptr);
  ASSERT_TRUE(started);
  DialogSeen welcome = end_to_end::WaitForDialogOfProcess(kWelcomeCaption, run.ProcessId());
  ASSERT_TRUE(welcome.found);
  ClickButton(welcome.window, IDOK);

  DialogSeen notice = WaitForDialog(kExtensionCaption, kSetupTimeout);
  ASSERT_TRUE(notice.found) << "the extension showed no box";
  EXPECT_EQ(notice.text,
            "Setup detected previous installation of Velandrisca 1.1 in the folder \"" + folder +
                "\" and will continue current installation into this folder.\r\n\r\n");
  ClickButton(notice.window, IDOK);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, kDone);
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"),
            std::vector<std::string>{"engine: exit code 0"});
  EXPECT_EQ(FileText(inheritedLog), "") << "nothing logged for nobody";
}

// A layout's setup run by hand, with MIRVO_UNATTENDED in the environment as
// something other than 1 (a deployment script's own variable, a "0" meant as
// "no"): somebody is there, and the extension's box is shown.
struct ByHandCase {
  const char* name;
  const char* unattended;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const ByHandCase& row, std::ostream* out) { *out << row.name; }

class SetupFromALayoutByHand : public testing::TestWithParam<ByHandCase> {};

TEST_P(SetupFromALayoutByHand, ShowsTheExtensionsBoxesUnlessTheVariableIsOne) {
  const ByHandCase& c = GetParam();
  UnattendedLaunch run;
  const std::string layout = run.WorkFile("share");
  ASSERT_TRUE(run.StartWith("\"/EXTRACT=" + layout + "\""));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  ASSERT_EQ(exitCode, kDone);

  const std::string folder = run.InstallFolder();
  ASSERT_TRUE(run.PlantInstallation11());
  const std::string log = run.WorkFile("deploy.log");
  run.SetVariable("MIRVO_UNATTENDED", c.unattended);
  run.SetVariable("MIRVO_LOG", log.c_str());
  ChildProcess setup;
  const bool started = setup.Start("\"" + layout + "\\disk1\\setup.exe\"");
  run.SetVariable("MIRVO_UNATTENDED", nullptr);
  run.SetVariable("MIRVO_LOG", nullptr);
  ASSERT_TRUE(started);

  DialogSeen notice = WaitForDialog(kExtensionCaption, kSetupTimeout);
  ASSERT_TRUE(notice.found) << "the extension showed no box";
  EXPECT_EQ(notice.text.rfind("Setup detected previous installation of Velandrisca 1.1", 0), 0u)
      << notice.text;
  ClickButton(notice.window, IDOK);
  ASSERT_TRUE(run.WaitForLogLine("engine: finished", kSetupTimeout));
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"),
            std::vector<std::string>{"engine: exit code 0"});
  EXPECT_EQ(FileText(log), "") << "nothing logged for nobody";
}

INSTANTIATE_TEST_SUITE_P(Variable, SetupFromALayoutByHand,
                         testing::Values(ByHandCase{"Zero", "0"}, ByHandCase{"Yes", "yes"}),
                         test_support::CaseName());

}  // namespace
}  // namespace unattended
