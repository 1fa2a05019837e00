// The temporary root as another user or another launcher may have left it:
// a leftover tree with files of its own, a file in it held open, a folder in
// it that is a link to somewhere else, and the root of a setup that another
// launcher still runs.
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"
#include "tests/system/end_to_end/root_tree.h"
#include "tests/support/waiting.h"
#include "tests/support/host_link.h"

namespace end_to_end {
namespace {

using namespace test_support;
using Paths = std::set<std::string>;

constexpr DWORD kSetupTimeout = 60000;

// One entry of a tree planted where the launcher will look: a folder, or a
// file with its bytes. Folders come before what they hold.
struct Planted {
  const char* path;  // below the tree's folder
  const char* bytes = nullptr;  // nullptr: a folder
};

// Makes the folder itself and then its entries, in the order given.
void Plant(const std::string& folder, std::initializer_list<Planted> entries) {
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  for (const Planted& entry : entries) {
    const std::string path = folder + "\\" + entry.path;
    if (entry.bytes == nullptr)
      ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
    else
      ASSERT_TRUE(WriteFileBytes(path, entry.bytes)) << path;
  }
}

TEST(LeftoverRoot, AnOldTreeWithFilesOfItsOwnIsReplacedByExactlyTheDistribution) {
  LauncherRun run;
  run.HoldEngine();
  const std::string root = run.TempRoot();
  ASSERT_NO_FATAL_FAILURE(Plant(root, {{"disk1"},
                                       {"old"},
                                       {"old\\deeper"},
                                       {"disk1\\version.dll", "planted beside setup.exe"},
                                       {"disk1\\SETUP.EXE", "a stale setup program"},
                                       {"old\\deeper\\notes.txt", "notes"},
                                       {"readme.txt", "read-only"}}));
  ASSERT_TRUE(SetFileAttributesA((root + "\\readme.txt").c_str(), FILE_ATTRIBUTE_READONLY));

  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);
  ASSERT_NE(run.WaitForEngineWindow(kSetupTimeout), nullptr);

  EXPECT_EQ(TreeBelow(root), ExpansionPaths(run.ListedFiles()));
  EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});
  run.ReleaseEngine();
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout));
  EXPECT_FALSE(FolderExists(root));
}

TEST(LeftoverRoot, AFileInItHeldOpenStopsWithTheMessageAndNothingOfItGoes) {
  LauncherRun run;
  const std::string root = run.TempRoot();
  ASSERT_NO_FATAL_FAILURE(Plant(root, {{"disk1"},
                                       {"disk2"},
                                       {"disk1\\SETUP.INI", "held"},
                                       {"disk1\\os.dat", "old"},
                                       {"disk2\\data2.cab", "old"},
                                       {"notes.txt", "old"}}));
  HeldOpen held(root + "\\disk1\\SETUP.INI");
  ASSERT_TRUE(held.Held());

  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ASSERT_NO_FATAL_FAILURE(ExpectRootRefused(run, welcome));

  // A file in use may be a running setup's: the whole tree stays as it was,
  // and nothing was written.
  EXPECT_EQ(TreeBelow(root), (Paths{"disk1", "disk1\\SETUP.INI", "disk1\\os.dat", "disk2",
                                    "disk2\\data2.cab", "notes.txt"}));
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(root + "\\disk1\\SETUP.INI", &bytes) && bytes == "held");
  EXPECT_TRUE(ReadFileBytes(root + "\\disk1\\os.dat", &bytes) && bytes == "old");
}

// A user kills a launcher whose setup runs (from the task list, thinking it
// hangs) and starts it again at once: the root's claim ended with the first
// one, but the setup still reads its files, so the second launcher must
// leave every one of them.
TEST(KilledLauncher, ASecondLauncherLeavesTheOrphanedSetupEveryFileItWasGiven) {
  LauncherRun first;
  first.SetVariable("MIRVO_ENGINE_KEEP_OPEN", "data1.cab");
  ASSERT_NO_FATAL_FAILURE(StartUntilTheHeldEngine(first, kSetupTimeout));
  ASSERT_TRUE(first.WaitForLogLine("engine: keeps open", 15000));
  const std::string root = first.TempRoot();
  const Paths expanded = TreeBelow(root);
  ASSERT_EQ(expanded, ExpansionPaths(first.ListedFiles()));

  {
    HANDLE launcher = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, first.ProcessId());
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(TerminateProcess(launcher, 1));
    EXPECT_EQ(WaitForSingleObject(launcher, 15000), WAIT_OBJECT_0);
    CloseHandle(launcher);
  }
  ChildProcess second;
  ASSERT_TRUE(second.Start(DeliveredLauncher().launcher));
  DialogSeen secondWelcome = WaitForDialogOfProcess(kWelcomeCaption, second.Id());
  ASSERT_TRUE(secondWelcome.found);
  ClickButton(secondWelcome.window, IDOK);
  DialogSeen box = WaitForLauncherBox(second.Id(), 30000);
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, kCannotCreateRoot);
  ClickButton(box.window, IDOK);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(second.Wait(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);

  EXPECT_EQ(TreeBelow(root), expanded);
  EXPECT_EQ(first.ExpandedDifferences(), std::vector<std::string>{});
  // The orphaned setup runs to its end with its files.
  first.ReleaseEngine();
  ASSERT_TRUE(first.WaitForLogLine("engine: finished", kSetupTimeout));
  EXPECT_EQ(first.LogLinesStartingWith("setup: started").size(), 1u) << "only one setup ran";
}

TEST(LeftoverRoot, Disk1ALinkToAnotherFolderLeavesThatFoldersFilesAlone) {
  LauncherRun run;
  run.HoldEngine();
  const std::string root = run.TempRoot();
  const std::string victim = run.WorkFile("album");
  ASSERT_NO_FATAL_FAILURE(
      Plant(victim, {{"photo.jpg", "photo"}, {"SETUP.EXE", "not the setup"}}));
  ASSERT_NO_FATAL_FAILURE(Plant(root, {}));
  HostLink link(root + "\\disk1", victim);
  ASSERT_TRUE(link.Made());
  ASSERT_TRUE(GetFileAttributesA((root + "\\disk1").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);

  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);
  // Which of the two outcomes this platform gives is whichever comes: the
  // launcher's box or the engine's window.
  HWND engine = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        engine = run.WaitForEngineWindow(0);
        return engine != nullptr || !DialogsWithCaption(kLauncherCaption, run.ProcessId()).empty();
      },
      kSetupTimeout))
      << "neither the launcher's box nor the engine's window came";
  DialogSeen box;
  if (engine == nullptr) box = WaitForLauncherBox(run.ProcessId());

  // Never followed: the linked folder keeps exactly its files.
  EXPECT_EQ(TreeBelow(victim), (Paths{"SETUP.EXE", "photo.jpg"}));
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(victim + "\\SETUP.EXE", &bytes) && bytes == "not the setup");
  if (box.found) {
    // Wine's RemoveDirectoryA follows a host link and fails on the full
    // folder behind it: the link stays, so the root is refused.
    printf("[ measured ] the link could not be removed: the root is refused\n");
    EXPECT_EQ(box.text, kCannotCreateRoot);
    EXPECT_EQ(box.owner, welcome.window);
    ClickButton(box.window, IDOK);
    ASSERT_TRUE(run.WaitForExit(15000));
    EXPECT_TRUE(run.LogLines().empty()) << "nothing was started";
  } else {
    // Where the link itself can be removed, the expansion goes on into a
    // folder of its own.
    printf("[ measured ] the link was removed and the distribution expanded\n");
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(GetFileAttributesA((root + "\\disk1").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(run.ExpandedDifferences(), std::vector<std::string>{});
    run.ReleaseEngine();
    ASSERT_TRUE(run.WaitForExit(kSetupTimeout));
  }
}

TEST(SecondLauncherDuringSetup, ItsNextIsRefusedAndTheRunningSetupKeepsItsFiles) {
  LauncherRun first;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheHeldEngine(first, kSetupTimeout));
  const Paths expanded = TreeBelow(first.TempRoot());
  ASSERT_EQ(expanded, ExpansionPaths(first.ListedFiles()));

  ChildProcess second;
  ASSERT_TRUE(second.Start(DeliveredLauncher().launcher));
  DialogSeen secondWelcome = WaitForDialogOfProcess(kWelcomeCaption, second.Id());
  ASSERT_TRUE(secondWelcome.found) << "the waiting launcher has no dialog to answer";
  ClickButton(secondWelcome.window, IDOK);
  DialogSeen box = WaitForLauncherBox(second.Id(), 30000);
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, kCannotCreateRoot);
  EXPECT_EQ(box.owner, secondWelcome.window);
  ClickButton(box.window, IDOK);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(second.Wait(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);

  // Nothing of the running setup's root was touched, and only one setup ran.
  EXPECT_EQ(TreeBelow(first.TempRoot()), expanded);
  EXPECT_EQ(first.ExpandedDifferences(), std::vector<std::string>{});
  EXPECT_EQ(first.LogLinesStartingWith("setup: started").size(), 1u);

  first.ReleaseEngine();
  ASSERT_TRUE(first.WaitForExit(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(first.LogLines().back(), "engine: finished");
  EXPECT_FALSE(FolderExists(first.TempRoot())) << "the first launcher cleaned up";
}

}  // namespace
}  // namespace end_to_end
