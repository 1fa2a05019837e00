// MirvoDst.exe started from a download folder that also holds a comctl32.dll:
// Windows looks for comctl32 beside the program first, so a program that
// imports it runs that file's code before its own first line. The launcher
// loads the system's comctl32 by its full path instead.
#include <gtest/gtest.h>

#include <set>

#include "tests/system/end_to_end/launcher_run.h"
#include "tests/support/registry_fixture.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

// Wine takes its built-in comctl32 in place of any file of that name unless
// told otherwise for a program: "native,builtin" makes it take a comctl32.dll
// found on the search path first, as Windows does; "" makes every load of
// comctl32 fail. Wine reads the key (by the program's file name) when a
// program starts. The programs of this test have names of their own, so no
// other program of the prefix is touched.
class ComctlOverride {
 public:
  ComctlOverride(const char* program, const char* order)
      : key_(std::string("Software\\Wine\\AppDefaults\\") + program),
        fixture_({{HKEY_CURRENT_USER, key_}}) {
    set_ = RegSetString(HKEY_CURRENT_USER, key_ + "\\DllOverrides", "comctl32", order);
  }
  bool Set() const { return set_; }

 private:
  std::string key_;
  RegistryFixture fixture_;  // wipes the key again at the end
  bool set_ = false;
};

constexpr const char kPlantedLauncherName[] = "VelandriscaSetup.exe";
constexpr const char kProbeName[] = "plant_probe.exe";
constexpr const char kSearchProbeName[] = "search_probe.exe";
constexpr const char kBareLauncherName[] = "VelandriscaNoComctl.exe";

// A download folder: the launcher under the name it was saved with, the
// planted comctl32.dll beside it, and the program that proves the plant is
// live.
class DownloadFolder {
 public:
  DownloadFolder() {
    copied_ = CopyFileA(DeliveredLauncher().launcher.c_str(), Launcher().c_str(), FALSE) &&
              CopyFileA(BuildPath("tests/system/end_to_end/planted/comctl32.dll").c_str(),
                        folder_.Join("comctl32.dll").c_str(), FALSE) &&
              CopyFileA(BuildPath("tests/system/end_to_end/planted/plant_probe.exe").c_str(),
                        Probe().c_str(), FALSE) &&
              CopyFileA(BuildPath("tests/system/end_to_end/planted/search_probe.exe").c_str(),
                        SearchProbe().c_str(), FALSE);
  }
  bool Copied() const { return copied_; }
  const std::string& Path() const { return folder_.Path(); }
  std::string Launcher() const { return folder_.Join(kPlantedLauncherName); }
  std::string Probe() const { return folder_.Join(kProbeName); }
  std::string SearchProbe() const { return folder_.Join(kSearchProbeName); }
  // The programs that loaded the planted library, one line each.
  std::string Mark() const {
    std::string mark;
    ReadFileBytes(folder_.Join("comctl32.dll.loaded"), &mark);
    return mark;
  }
  void ClearMark() const { DeleteFileA(folder_.Join("comctl32.dll.loaded").c_str()); }

 private:
  TempFolder folder_;
  bool copied_ = false;
};

TEST(PlantedLibrary, AComctl32BesideTheLauncherIsNeverLoadedAndTheWholeSetupRuns) {
  DownloadFolder downloads;
  ASSERT_TRUE(downloads.Copied());
  ComctlOverride probeOverride(kProbeName, "native,builtin");
  ComctlOverride launcherOverride(kPlantedLauncherName, "native,builtin");
  ASSERT_TRUE(probeOverride.Set() && launcherOverride.Set());

  // The plant is live: a program that imports comctl32 loads it.
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(RunProcess(downloads.Probe(), 30000, &exitCode, downloads.Path().c_str()));
  ASSERT_NE(downloads.Mark().find("plant_probe.exe"), std::string::npos)
      << "the planted library was not loaded even by a program that imports it: "
      << downloads.Mark();
  downloads.ClearMark();

  LauncherRun run({downloads.Launcher(), DeliveredLauncher().distribution});
  // Started the way Explorer starts it: its folder is the current one.
  ASSERT_TRUE(run.Start(downloads.Path().c_str()));
  DialogSeen welcome = run.WaitForWelcome();
  ASSERT_TRUE(welcome.found);
  HWND bar = GetDlgItem(welcome.window, 1001);
  char barClass[32] = {};
  GetClassNameA(bar, barClass, sizeof barClass);
  EXPECT_STREQ(barClass, "msctls_progress32");
  EXPECT_TRUE(IsWindowVisible(bar));

  ClickButton(welcome.window, IDOK);
  ProgressSeen progress = ReadProgressUntilGone(welcome.window);
  EXPECT_TRUE(progress.expandingLineShown);
  std::set<unsigned> moved(progress.positions.begin(), progress.positions.end());
  moved.erase(0);
  EXPECT_GE(moved.size(), 2u) << "the progress bar moved while the files were written";

  exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u) << "the five exports ran";
  ASSERT_FALSE(run.LogLines().empty());
  EXPECT_EQ(run.LogLines().back(), "engine: finished");
  EXPECT_FALSE(FolderExists(run.TempRoot()));

  EXPECT_EQ(downloads.Mark(), "") << "loaded by these programs";
}

// What the system's own libraries load by name is out of the launcher's
// hands, except where the platform lets it restrict the search of the whole
// process (here, as on Windows 8 and later, it can).
TEST(PlantedLibrary, TheRestrictedSearchTakesComctl32ByNameFromTheSystemFolder) {
  DownloadFolder downloads;
  ASSERT_TRUE(downloads.Copied());
  ComctlOverride override(kSearchProbeName, "native,builtin");
  ASSERT_TRUE(override.Set());

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(RunProcess(downloads.SearchProbe() + " plain", 30000, &exitCode,
                         downloads.Path().c_str()));
  EXPECT_EQ(exitCode, 0u);
  ASSERT_NE(downloads.Mark().find(kSearchProbeName), std::string::npos)
      << "by name, without the restriction, the planted file is taken";
  downloads.ClearMark();

  exitCode = 0xdeadbeef;
  ASSERT_TRUE(RunProcess(downloads.SearchProbe() + " restricted", 30000, &exitCode,
                         downloads.Path().c_str()));
  EXPECT_EQ(exitCode, 0u) << "the system's comctl32 was loaded";
  EXPECT_EQ(downloads.Mark(), "") << "loaded by these programs";
}

TEST(PlantedLibrary, WithoutComctl32TheLauncherSaysItCannotOpenItsDialog) {
  TempFolder folder;
  const std::string launcher = folder.Join(kBareLauncherName);
  ASSERT_TRUE(CopyFileA(DeliveredLauncher().launcher.c_str(), launcher.c_str(), FALSE));
  ComctlOverride noComctl(kBareLauncherName, "");
  ASSERT_TRUE(noComctl.Set());
  LauncherRun run({launcher, DeliveredLauncher().distribution});
  ASSERT_TRUE(run.Start());
  DialogSeen box = WaitForLauncherBox(run.ProcessId());
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, "Cannot open installation dialog box.\r\nFile may be corrupted.");
  EXPECT_EQ(box.iconId, 0x7F01u) << "the error icon";
  EXPECT_EQ(DialogsWithCaption(kWelcomeCaption), std::vector<HWND>{});
  ClickButton(box.window, IDOK);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  EXPECT_EQ(run.LogLinesStartingWith("setup:"), std::vector<std::string>{});
}

}  // namespace
}  // namespace end_to_end
