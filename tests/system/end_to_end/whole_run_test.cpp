// MirvoDst.exe run as a user would: the welcome dialog, the expansion with
// its progress, the stand-in setup to its end, and the cleanup; Cancel at
// each stage; two launchers at once; broken distributions.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/system/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

const char kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca";
const char kProductVersionKey[] = "Software\\Zorvane Software\\Velandrisca\\1.4";

const std::vector<std::string> kWelcomeTexts = {
    "Welcome to the Velandrisca 1.4 Installation.",
    "Click Next to begin or Cancel to exit.",
    "Installation program will expand distributive files to the temporary folder first, and "
    "will launch the Setup. All temporary setup files will be deleted after setup finishes.",
    "It is recommended to exit all programs before starting the installation, especially any "
    "previous version of Velandrisca.",
};

const std::vector<std::string> kFiveExports = {
    "engine: _CheckVelandriscaBeforeInstall@12 -> 0 value=0 text=",
    "engine: _CloseVelandriscaBeforeMovingFiles@12 -> 0",
    "engine: _InstallComctl32dll@12 -> 0",
    "engine: _ModifyVelandriscaRegistry@12 -> 0",
    "engine: _StartVelandriscaAndRunner@12 -> 0",
};

constexpr DWORD kSetupTimeout = 60000;

std::string SetupStartedLine(const LauncherRun& run) {
  return "setup: started \"" + run.TempRoot() + "\\disk1\\setup.exe\"";
}

TEST(WholeRun, ExpandsRunsTheSetupToItsEndAndRemovesTheTemporaryFiles) {
  LauncherRun run;
  run.HoldEngine();
  ASSERT_TRUE(run.Start());

  // 1. The welcome dialog, centred, with its texts and buttons.
  DialogSeen welcome = run.WaitForWelcome();
  ASSERT_TRUE(welcome.found);
  const int width = welcome.rect.right - welcome.rect.left;
  const int height = welcome.rect.bottom - welcome.rect.top;
  // Centred by the plain rule: the dialog is smaller than the screen.
  EXPECT_EQ(welcome.rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(welcome.rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  EXPECT_EQ(welcome.statics, kWelcomeTexts) << "the expansion line stays hidden until Next";
  ASSERT_EQ(welcome.buttons.size(), 2u);
  EXPECT_EQ(welcome.buttons[0].text, "&Next >");
  EXPECT_TRUE(welcome.buttons[0].isDefault);
  EXPECT_EQ(welcome.buttons[1].text, "Cancel");
  EXPECT_EQ(WindowText(welcome.window), kWelcomeCaption);

  // 2. Next: the progress bar advances through what the callback reports.
  ClickButton(welcome.window, IDOK);
  ProgressSeen progress = ReadProgressUntilGone(welcome.window);
  EXPECT_TRUE(progress.expandingLineShown);
  const std::vector<unsigned>& reportable = kStandinPositions;
  ASSERT_EQ(run.ListedSizes().size(), reportable.size()) << "the stand-in distribution changed";
  std::set<unsigned> distinct;
  for (unsigned position : progress.positions) {
    EXPECT_LE(position, 10000u);
    EXPECT_NE(std::find(reportable.begin(), reportable.end(), position), reportable.end())
        << position << " is no position reported before a step";
    if (position != 0) distinct.insert(position);
  }
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
  EXPECT_GE(distinct.size(), 2u) << "the bar moved while the files were written";
  EXPECT_LE(progress.positions.back(), 9544u) << "nothing is reported after the last file";

  // 3. The setup runs from the expanded tree, without arguments; the launcher waits.
  ASSERT_NE(run.WaitForEngineWindow(kSetupTimeout), nullptr);
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});
  EXPECT_EQ(run.LogLinesStartingWith("setup: started"),
            std::vector<std::string>{SetupStartedLine(run)});
  ASSERT_TRUE(run.WaitForLogLine("engine: finish page shown", kSetupTimeout));
  EXPECT_TRUE(run.Running()) << "the launcher waits for the engine";
  EXPECT_TRUE(FolderExists(run.TempRoot()));

  // 4. The engine ends; the launcher removes the temporary root and ends.
  run.ReleaseEngine();
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot())) << run.TempRoot() << " left behind";

  // The five exports in their order, and what the setup left in place.
  EXPECT_EQ(run.LogLinesStartingWith("engine: _"), kFiveExports);
  EXPECT_EQ(run.LogLines().back(), "engine: finished");
  EXPECT_TRUE(FileExists(run.InstallFolder() + "\\Mirvo.exe"));
  EXPECT_TRUE(FileExists(run.InstallFolder() + "\\Data\\Mirvo.fld"));
  EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, kProductVersionKey));
  EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, kAppPaths, "Path"), run.InstallFolder());
  EXPECT_NE(RegReadString(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString")
                .find("-c\"" + run.InstallFolder() + "\\VlUnInst.dll\""),
            std::string::npos);
  EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, "Software\\Zorvane Software\\Velandrisca\\General",
                          "Path"),
            run.InstallFolder() + "\\");

}

// Only Next is pressed: the stand-in engine answers its own pages, and the
// launcher carries the run to its end and removes its files.
TEST(WholeRun, NextAloneCarriesTheRunToItsEndAndTheFilesAreRemoved) {
  LauncherRun run;
  DWORD started = GetTickCount();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  DWORD shown = GetTickCount();
  ClickButton(welcome.window, IDOK);
  ASSERT_TRUE(WaitForWindowGone(welcome.window, kSetupTimeout));
  DWORD expanded = GetTickCount();
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  DWORD ended = GetTickCount();
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u);
  printf("[ timings  ] start to welcome shown %lu ms; Next to dialog closed (expanded) %lu ms; "
         "Next to launcher ended (setup done, files removed) %lu ms\n",
         static_cast<unsigned long>(shown - started), static_cast<unsigned long>(expanded - shown),
         static_cast<unsigned long>(ended - shown));
}

}  // namespace
}  // namespace end_to_end
