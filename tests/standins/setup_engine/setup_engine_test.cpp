// The stand-in setup run as the launcher starts it: SETUP.EXE ends at once,
// the engine's window is there until the setup is over, VlInst's exports are
// called in the host's order, and the finish page's choices reach the last.
#include <gtest/gtest.h>

#include "tests/standins/setup_engine/setup_run.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/process_tools.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"

namespace setup_engine_test {
namespace {

using namespace test_support;

const char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca";

// The support folder the engine named when it expanded _sys1.cab.
std::string SupportFolderOf(const SetupRun& run) {
  const std::string prefix = "engine: expanded 2 support files into ";
  std::vector<std::string> lines = run.LogLinesStartingWith(prefix);
  return lines.empty() ? std::string() : lines[0].substr(prefix.size());
}

struct FinishCase {
  const char* name;
  const char* options;
  const char* lastCall;
  bool applicationStarted;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const FinishCase& row, std::ostream* out) { *out << row.name; }

class WholeSetup : public testing::TestWithParam<FinishCase> {};

TEST_P(WholeSetup, CallsTheFiveExportsInOrderAndPassesTheFinishOptions) {
  const FinishCase& c = GetParam();
  SetupRun run;
  run.SetVariable("MIRVO_FINISH_OPTIONS", c.options);
  run.SetVariable("MIRVO_ENGINE_HOLD", run.HoldFile().c_str());

  ASSERT_EQ(run.RunSetupProgram(), 0u) << "SETUP.EXE ends at once, the engine runs on";
  ASSERT_TRUE(run.FindEngineByWindow());
  // Held on the finish page: everything but the last call is done.
  ASSERT_TRUE(run.WaitForLogLine("engine: finish page", 30000)) << "the engine reached its finish page";
  EXPECT_TRUE(run.LogLinesStartingWith("engine: _StartVelandriscaAndRunner@12").empty());
  ASSERT_TRUE(WriteFileBytes(run.HoldFile(), ""));
  ASSERT_EQ(run.WaitForEngine(), 0u);

  std::vector<std::string> calls = run.LogLinesStartingWith("engine: _");
  std::vector<std::string> expected = {
      "engine: _CheckVelandriscaBeforeInstall@12 -> 0 value=0 text=",
      "engine: _CloseVelandriscaBeforeMovingFiles@12 -> 0",
      "engine: _InstallComctl32dll@12 -> 0",
      "engine: _ModifyVelandriscaRegistry@12 -> 0",
      c.lastCall,
  };
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(run.LogLines().back(), "engine: finished");

  // The last export started the runner always, the application only when chosen.
  EXPECT_FALSE(run.LogLinesStartingWith("MirvoRun.exe\tstart").empty());
  EXPECT_EQ(!run.LogLinesStartingWith("Mirvo.exe\tstart").empty(), c.applicationStarted);
}

INSTANTIATE_TEST_SUITE_P(
    FinishPage, WholeSetup,
    testing::Values(
        FinishCase{"NothingChosenStartsOnlyTheRunner", "0",
                   "engine: _StartVelandriscaAndRunner@12 -> 0", false},
        FinishCase{"StartVelandriscaStartsTheApplication", "1",
                   "engine: _StartVelandriscaAndRunner@12 -> 1", true}),
    [](const testing::TestParamInfo<FinishCase>& info) { return std::string(info.param.name); });

// SETUP.EXE hands its arguments to the engine; -s (any case, - or /) makes
// it silent: the window the launcher looks for is there but hidden, no page
// is shown (one would wait for a person: MIRVO_ENGINE_DEFAULTS is off), the five
// exports are called and the finish choices are the given ones or none.
struct SilentCase {
  const char* name;
  const char* arguments;
  const char* finishOptions;  // null: not given
  std::vector<std::string> argumentLines;
  const char* lastCall;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const SilentCase& row, std::ostream* out) { *out << row.name; }

class SilentSetup : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentSetup, ShowsNothingAndCallsTheFiveExports) {
  const SilentCase& c = GetParam();
  SetupRun run;
  run.SetVariable("MIRVO_ENGINE_DEFAULTS", "0");
  run.SetVariable("MIRVO_FINISH_OPTIONS", c.finishOptions);
  run.SetVariable("MIRVO_ENGINE_HOLD", run.HoldFile().c_str());

  ASSERT_EQ(run.RunSetupProgram(c.arguments), 0u);
  ASSERT_TRUE(run.FindEngineByWindow());
  HWND window = FindWindowA("InstallShield_Win", "Velandrisca 1.4 Setup");
  EXPECT_FALSE(IsWindowVisible(window));
  ASSERT_TRUE(run.WaitForLogLine("engine: finish options", 30000));
  ASSERT_TRUE(WriteFileBytes(run.HoldFile(), ""));
  ASSERT_EQ(run.WaitForEngine(), 0u);

  EXPECT_EQ(run.LogLinesStartingWith("setup: started"),
            std::vector<std::string>{"setup: started \"" + Disk1Path("SETUP.EXE") + " " +
                                     c.arguments + "\""});
  EXPECT_EQ(run.LogLinesStartingWith("engine: argument "), c.argumentLines);
  EXPECT_EQ(run.LogLinesStartingWith("engine: silent setup").size(), 1u);
  EXPECT_EQ(run.LogLinesStartingWith("engine: window created, hidden").size(), 1u);
  EXPECT_TRUE(run.LogLinesStartingWith("engine: finish page shown").empty());
  std::vector<std::string> calls = run.LogLinesStartingWith("engine: _");
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls.back(), c.lastCall);
  EXPECT_TRUE(FileExists(run.InstallFolder() + "\\Mirvo.exe"));
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SilentSetup,
    testing::Values(
        SilentCase{"DashS", "-s", nullptr, {"engine: argument -s"},
                   "engine: _StartVelandriscaAndRunner@12 -> 0"},
        SilentCase{"SlashCapitalSAmongOthers", "-x /S \"a b\"", "1",
                   {"engine: argument -x", "engine: argument /S", "engine: argument a b"},
                   "engine: _StartVelandriscaAndRunner@12 -> 1"}),
    [](const testing::TestParamInfo<SilentCase>& info) { return std::string(info.param.name); });

struct InstalledFile {
  const char* name;
  const char* built;  // the build file the cabinet carried, "" = source file
};

TEST(SetupEngine, InstallsTheApplicationFilesAndKeysAndRemovesItsSupportFiles) {
  SetupRun run;
  ASSERT_TRUE(run.StartEngine());
  ASSERT_EQ(run.WaitForEngine(), 0u);

  const InstalledFile files[] = {
      {"Mirvo.exe", "standins/mirvo_app/Mirvo.exe"},
      {"MirvoRun.exe", "standins/mirvo_app/MirvoRun.exe"},
      {"Zorvane.dll", "standins/zorvane/Zorvane.dll"},
      {"VlUnInst.dll", "standins/zorvane/VlUnInst.dll"},
      {"Readme.txt", ""},
      {"Data\\Mirvo.fld", ""},
  };
  for (const InstalledFile& f : files) {
    std::string installed;
    ASSERT_TRUE(ReadFileBytes(run.InstallFolder() + "\\" + f.name, &installed)) << f.name;
    if (f.built[0] == '\0') continue;
    std::string built;
    ASSERT_TRUE(ReadFileBytes(BuildPath(f.built), &built)) << f.built;
    EXPECT_EQ(installed, built) << f.name << " is the built stand-in, byte for byte";
  }

  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zorvane Software\\Velandrisca\\1.4"));
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kAppPaths, "Path"), run.InstallFolder());
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kAppPaths, nullptr),
            run.InstallFolder() + "\\Mirvo.exe");
  // VlInst chained its uninstall extension onto the InstallShield command.
  std::string uninstall = RegReadString(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString");
  EXPECT_NE(uninstall.find("IsUninst.exe -f\"" + run.InstallFolder() + "\\Uninst.isu\""),
            std::string::npos)
      << uninstall;
  EXPECT_NE(uninstall.find("-c\"" + run.InstallFolder() + "\\VlUnInst.dll\""), std::string::npos)
      << uninstall;

  std::string support = SupportFolderOf(run);
  ASSERT_FALSE(support.empty());
  EXPECT_FALSE(FolderExists(support)) << "support folder left behind: " << support;
  EXPECT_FALSE(run.LogLinesStartingWith("engine: support files removed").empty());
}

TEST(SetupEngine, InstallsIntoTheFolderOfTheEarlierInstallation) {
  SetupRun run;
  TempFolder earlier;
  ASSERT_TRUE(RegCreatePath(HKEY_LOCAL_MACHINE, "SOFTWARE\\Zorvane Software\\Velandrisca\\1.4"));
  ASSERT_TRUE(RegSetString(HKEY_LOCAL_MACHINE, kAppPaths, "Path", earlier.Path()));

  ASSERT_TRUE(run.StartEngine());
  // VlInst tells about the earlier installation; OK goes on.
  DialogAnswerer box("Velandrisca Setup", IDOK);
  EXPECT_NE(box.Result().text.find(earlier.Path()), std::string::npos);
  ASSERT_EQ(run.WaitForEngine(), 0u);

  EXPECT_EQ(run.LogLinesStartingWith("engine: _CheckVelandriscaBeforeInstall@12")[0],
            "engine: _CheckVelandriscaBeforeInstall@12 -> 0 value=65540 text=" + earlier.Path());
  EXPECT_TRUE(FileExists(earlier.Join("Mirvo.exe")));
  EXPECT_FALSE(FolderExists(run.InstallFolder()));
}

TEST(SetupEngine, StopsWithCodeOneWhenThePreInstallCheckSaysSo) {
  // A window of the application's class: VlInst asks whether to go on.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "MirvoMasterWindow";
  RegisterClassA(&windowClass);
  HWND application = CreateWindowA("MirvoMasterWindow", "Velandrisca", 0, 0, 0, 10, 10, nullptr,
                                   nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(application, nullptr);

  SetupRun run;
  ASSERT_TRUE(run.StartEngine());
  DialogAnswerer box("Velandrisca Setup", IDNO);
  EXPECT_TRUE(box.Result().found);
  EXPECT_EQ(run.WaitForEngine(), 1u);
  DestroyWindow(application);

  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 1u) << "only the check was called";
  EXPECT_FALSE(FolderExists(run.InstallFolder()));
  EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, kUninstall));
  std::string support = SupportFolderOf(run);
  EXPECT_FALSE(support.empty() || FolderExists(support));
}

}  // namespace
}  // namespace setup_engine_test
