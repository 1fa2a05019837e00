// The layout of the stand-in launcher's files into a folder, driven through
// its progress steps: a link planted on the way is never written through, a
// stop anywhere leaves the folder named as it was and nothing of this run's
// beside it, and a layout that is killed is never found complete.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/layout/layout.h"
#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/distributive_manifest.h"
#include "tests/support/case_name.h"
#include "tests/support/host_link.h"
#include "tests/support/import_patch.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace layout_tests {
namespace {

using namespace test_support;

// The exit code of the stopper when its layout was not killed.
constexpr DWORD kStopperKilled = 99;

// What a folder holds: every entry below it with its bytes (a link listed
// with its attributes, never entered).
std::map<std::string, std::string> ContentsOf(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& relative : TreeBelow(folder)) {
    const std::string path = folder + "\\" + relative;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    std::string bytes = "<" + std::to_string(attributes) + ">";
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      ReadFileBytes(path, &bytes);
    }
    contents[relative] = bytes;
  }
  return contents;
}

class LayoutOfTheStandinFiles : public testing::Test {
 protected:
  void SetUp() override {
    launcher_ = LoadLibraryExA(BuildPath(kStandinLauncher).c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(launcher_, nullptr);
    ASSERT_TRUE(BuildDistributiveList(tree_, kDistributiveTop, kDistributiveTopCount));
  }
  void TearDown() override {
    if (launcher_ != nullptr) FreeLibrary(launcher_);
  }

  // Every file of the tree, by its path below the folder, in the walk's order.
  std::vector<const DistributiveNode*> Files(const DistributiveList& list, const std::string& above,
                                             std::vector<std::string>* paths) const {
    std::vector<const DistributiveNode*> files;
    for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
      const std::string path = above.empty() ? node->name : above + "\\" + node->name;
      if (node->children != nullptr) {
        std::vector<const DistributiveNode*> below = Files(*node->children, path, paths);
        files.insert(files.end(), below.begin(), below.end());
      } else {
        files.push_back(node);
        paths->push_back(path);
      }
    }
    return files;
  }

  // Empty when the folder holds the whole layout and nothing else, byte for
  // byte (sizes and checksums of the manifest); else what differs.
  std::vector<std::string> Incomplete(const std::string& folder) const {
    std::vector<std::string> paths;
    const std::vector<const DistributiveNode*> files = Files(tree_, "", &paths);
    std::set<std::string> expected;
    std::vector<std::string> differences;
    for (size_t i = 0; i < files.size(); ++i) {
      expected.insert(paths[i]);
      expected.insert(paths[i].substr(0, paths[i].find('\\')));
      std::string bytes;
      if (!ReadFileBytes(folder + "\\" + paths[i], &bytes) || bytes.size() != files[i]->size ||
          DistributiveChecksum(bytes.data(), files[i]->size) != files[i]->checksum) {
        differences.push_back(paths[i]);
      }
    }
    if (TreeBelow(folder) != expected) differences.push_back("<other names>");
    return differences;
  }

  HMODULE launcher_ = nullptr;
  DistributiveList tree_;
  TempFolder base_;
};

// A progress callback that stops once this many files are written.
struct StopAfter {
  uint32_t files;
};

BOOL StopOnStep(void* context, ExpandProgress* progress) {
  return progress->filesDone < static_cast<StopAfter*>(context)->files ? TRUE : FALSE;
}

// --- A link planted on the way ------------------------------------------------

// The plant, on a step of the layout's own: the callback sees the run's own
// folder and plants once the step it waits for has come.
struct Planter {
  const LayoutFolder* layout;
  std::string relative;     // below the run's own folder
  std::string target;       // what the link points to
  std::string parentFirst;  // the plant waits until this exists there
  uint32_t afterFiles;      // and until this many files are written
  bool planted = false;
  std::string linkPath;
};

BOOL PlantOnStep(void* context, ExpandProgress* progress) {
  Planter& plant = *static_cast<Planter*>(context);
  if (plant.planted || plant.layout->staging[0] == '\0') return TRUE;
  if (progress->filesDone < plant.afterFiles) return TRUE;
  const std::string staging = plant.layout->staging;
  if (!FolderExists(staging + "\\" + plant.parentFirst)) return TRUE;
  plant.linkPath = staging + "\\" + plant.relative;
  plant.planted = MakeHostLink(plant.linkPath, plant.target);
  return TRUE;
}

struct PlantCase {
  const char* name;
  bool existsEmpty;    // the folder named is there, empty
  bool folderLink;     // disk2 as a link to the victim folder (else disk1's last file)
  LauncherError error;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const PlantCase& row, std::ostream* out) { *out << row.name; }

class PlantedLink : public LayoutOfTheStandinFiles,
                    public testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedLink, IsNeverWrittenThroughAndOnlyThisRunsEntriesGo) {
  const PlantCase& c = GetParam();
  // The victim: a folder of someone else's, with a file of the name the
  // layout writes next.
  const std::string victim = base_.Join("victim");
  ASSERT_TRUE(CreateDirectoryA(victim.c_str(), nullptr));
  std::vector<std::string> paths;
  Files(tree_, "", &paths);
  // The first top folder (disk1), its last file and its count of files.
  const std::string disk1 = paths[0].substr(0, paths[0].find('\\'));
  std::string lastOfDisk1;
  uint32_t disk1Files = 0;
  for (const std::string& path : paths) {
    if (path.compare(0, disk1.size() + 1, disk1 + "\\") != 0) continue;
    lastOfDisk1 = path;
    ++disk1Files;
  }
  const std::string victimFile = c.folderLink ? "data2.cab" : "kept.dat";
  ASSERT_TRUE(WriteFileBytes(victim + "\\" + victimFile, "the victim's own bytes"));
  ASSERT_TRUE(WriteFileBytes(victim + "\\other.txt", "untouched"));
  const std::map<std::string, std::string> before = ContentsOf(victim);

  const std::string folder = base_.Join("share");
  if (c.existsEmpty) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  LayoutFolder layout;
  size_t limit = 0;
  ASSERT_TRUE(NameLayoutFolder(folder.c_str(), tree_, &layout, &limit));
  // disk2 once disk1 is written; disk1's last file before disk1's first.
  Planter plant{&layout, c.folderLink ? "disk2" : lastOfDisk1,
                c.folderLink ? victim : victim + "\\" + victimFile, disk1,
                c.folderLink ? disk1Files : 0u};
  ExpandProgress progress{};
  const LauncherError error = LayOut(tree_, &layout, launcher_, PlantOnStep, &plant, &progress);
  ASSERT_TRUE(plant.planted) << "the link could not be planted";

  EXPECT_EQ(error, c.error);
  EXPECT_EQ(ContentsOf(victim), before) << "the victim was written through the link";
  if (c.existsEmpty) {
    EXPECT_TRUE(FolderExists(folder));
    EXPECT_EQ(TreeBelow(folder), std::set<std::string>{});
  } else {
    EXPECT_FALSE(FolderExists(folder));
  }
  // The link is not this run's: it stays, in the run's own folder, which
  // therefore stays too; nothing else of the run's is left.
  const std::vector<std::string> beside = StagingBeside(folder);
  ASSERT_EQ(beside.size(), 1u);
  const std::string staging = base_.Join(beside[0]);
  const std::set<std::string> left =
      c.folderLink ? std::set<std::string>{plant.relative}
                   : std::set<std::string>{disk1, plant.relative};
  EXPECT_EQ(TreeBelow(staging), left);
  RemoveHostLink(plant.linkPath);
  EXPECT_EQ(ContentsOf(victim), before) << "the removal reached the victim";
}

INSTANTIATE_TEST_SUITE_P(
    Layout, PlantedLink,
    testing::Values(
        PlantCase{"Disk2ALinkToAFolderIntoANewFolder", false, true,
                  LauncherError::kFolderNotCreated},
        PlantCase{"Disk2ALinkToAFolderIntoAnEmptyFolder", true, true,
                  LauncherError::kFolderNotCreated},
        PlantCase{"AFileOfDisk1ALinkToAFileIntoANewFolder", false, false,
                  LauncherError::kFileNotCreated},
        PlantCase{"AFileOfDisk1ALinkToAFileIntoAnEmptyFolder", true, false,
                  LauncherError::kFileNotCreated}),
    CaseName());

// --- A folder swapped for a link while its files are written ---------------------

// Once disk2 is made and before its first file, someone renames it away and
// puts a link to the victim in its place (a user who may write where the
// layout goes). The folder is held open without delete sharing while its
// files are written, so the rename fails and every file goes where disk2
// was made.
struct Swapper {
  const LayoutFolder* layout;
  std::string target;
  uint32_t afterFiles;
  bool tried = false;
  bool moved = false;
  bool linked = false;
  std::string linkPath;
};

BOOL SwapOnStep(void* context, ExpandProgress* progress) {
  Swapper& swap = *static_cast<Swapper*>(context);
  if (swap.tried || swap.layout->staging[0] == '\0' || progress->filesDone < swap.afterFiles)
    return TRUE;
  const std::string disk2 = std::string(swap.layout->staging) + "\\disk2";
  if (!FolderExists(disk2)) return TRUE;
  swap.tried = true;
  swap.moved = MoveFileA(disk2.c_str(), (disk2 + ".away").c_str()) != FALSE;
  if (swap.moved) {
    swap.linkPath = disk2;
    swap.linked = MakeHostLink(disk2, swap.target);
  }
  return TRUE;
}

TEST_F(LayoutOfTheStandinFiles, AFolderCannotBeSwappedForALinkWhileItsFilesAreWritten) {
  const std::string victim = base_.Join("victim");
  ASSERT_TRUE(CreateDirectoryA(victim.c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(victim + "\\other.txt", "untouched"));
  const std::map<std::string, std::string> before = ContentsOf(victim);
  std::vector<std::string> paths;
  Files(tree_, "", &paths);
  uint32_t disk1Files = 0;
  for (const std::string& path : paths) disk1Files += path.rfind("disk1\\", 0) == 0 ? 1 : 0;

  const std::string folder = base_.Join("share");
  LayoutFolder layout;
  size_t limit = 0;
  ASSERT_TRUE(NameLayoutFolder(folder.c_str(), tree_, &layout, &limit));
  Swapper swap{&layout, victim, disk1Files};
  ExpandProgress progress{};
  const LauncherError error = LayOut(tree_, &layout, launcher_, SwapOnStep, &swap, &progress);
  if (swap.linked) RemoveHostLink(swap.linkPath);
  ASSERT_TRUE(swap.tried) << "the swap never came";
  EXPECT_FALSE(swap.moved) << "disk2 was renamed away while its files were written";
  EXPECT_EQ(ContentsOf(victim), before) << "a file went through the link";
  EXPECT_EQ(error, LauncherError::kNone);
  EXPECT_EQ(Incomplete(folder), std::vector<std::string>{});
}

// The same swap at the one instant the hold cannot cover: between the
// create of disk2 and its open. CreateDirectoryA of this program (and of the
// layout code linked into it) makes the folder and, for disk2, at once
// renames it away and plants a link to the victim there; the layout finds a
// link where it made a folder and stops, writing nothing through it.
struct CreateThenSwap {
  std::string target;
  std::string linkPath;
  bool linked = false;
  test_support::ImportPatch* patch = nullptr;
};
CreateThenSwap* createThenSwap = nullptr;

BOOL WINAPI CreateDirectoryThenSwap(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
  using Create = BOOL(WINAPI*)(LPCSTR, LPSECURITY_ATTRIBUTES);
  CreateThenSwap& swap = *createThenSwap;
  const BOOL made = reinterpret_cast<Create>(swap.patch->Previous())(path, security);
  const std::string name = path;
  if (made && !swap.linked && name.size() > 6 && name.substr(name.size() - 6) == "\\disk2" &&
      MoveFileA(path, (name + ".away").c_str())) {
    swap.linkPath = name;
    swap.linked = MakeHostLink(name, swap.target);
  }
  return made;
}

TEST_F(LayoutOfTheStandinFiles, ALinkFoundWhereAFolderWasJustMadeIsNeverWrittenThrough) {
  const std::string victim = base_.Join("victim");
  ASSERT_TRUE(CreateDirectoryA(victim.c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(victim + "\\other.txt", "untouched"));
  const std::map<std::string, std::string> before = ContentsOf(victim);
  const std::string folder = base_.Join("share");
  LayoutFolder layout;
  size_t limit = 0;
  ASSERT_TRUE(NameLayoutFolder(folder.c_str(), tree_, &layout, &limit));
  StopAfter never{~0u};
  ExpandProgress progress{};
  CreateThenSwap swap;
  swap.target = victim;
  LauncherError error;
  {
    test_support::ImportPatch patch("kernel32.dll", "CreateDirectoryA",
                                    reinterpret_cast<const void*>(&CreateDirectoryThenSwap));
    swap.patch = &patch;
    createThenSwap = &swap;
    error = LayOut(tree_, &layout, launcher_, StopOnStep, &never, &progress);
    createThenSwap = nullptr;
  }
  if (swap.linked) RemoveHostLink(swap.linkPath);
  ASSERT_TRUE(swap.linked) << "the swap never came";
  EXPECT_EQ(error, LauncherError::kFolderNotCreated);
  EXPECT_EQ(ContentsOf(victim), before) << "a file went through the link";
  EXPECT_FALSE(FolderExists(folder));
}

// --- A stop at a chosen step ----------------------------------------------------

struct StopCase {
  const char* name;
  bool existsEmpty;
  uint32_t files;  // the stop comes once this many files are written
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const StopCase& row, std::ostream* out) { *out << row.name; }

class StoppedLayout : public LayoutOfTheStandinFiles,
                      public testing::WithParamInterface<StopCase> {};

TEST_P(StoppedLayout, LeavesTheFolderAsItWasAndNothingBesideIt) {
  const StopCase& c = GetParam();
  const std::string folder = base_.Join("share");
  if (c.existsEmpty) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  LayoutFolder layout;
  size_t limit = 0;
  ASSERT_TRUE(NameLayoutFolder(folder.c_str(), tree_, &layout, &limit));
  StopAfter stop{c.files};
  ExpandProgress progress{};
  EXPECT_EQ(LayOut(tree_, &layout, launcher_, StopOnStep, &stop, &progress),
            LauncherError::kInterrupted);
  EXPECT_EQ(progress.filesDone, c.files);
  EXPECT_EQ(FolderExists(folder), c.existsEmpty);
  if (c.existsEmpty) EXPECT_EQ(TreeBelow(folder), std::set<std::string>{});
  EXPECT_EQ(StagingBeside(folder), std::vector<std::string>{});
  EXPECT_EQ(TreeBelow(base_.Path()),
            c.existsEmpty ? std::set<std::string>{"share"} : std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Layout, StoppedLayout,
                         testing::Values(StopCase{"BeforeTheFirstFileIntoANewFolder", false, 0},
                                         StopCase{"AfterTheFirstFileIntoANewFolder", false, 1},
                                         StopCase{"InTheMiddleIntoANewFolder", false, 9},
                                         StopCase{"BeforeTheLastIntoANewFolder", false, 17},
                                         StopCase{"AfterTheFirstFileIntoAnEmptyFolder", true, 1},
                                         StopCase{"InTheMiddleIntoAnEmptyFolder", true, 9},
                                         StopCase{"BeforeTheLastIntoAnEmptyFolder", true, 17}),
                         CaseName());

// --- A layout killed ------------------------------------------------------------------

struct KillCase {
  const char* name;
  bool existsEmpty;
  unsigned files;  // the kill comes once this many files are written
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const KillCase& row, std::ostream* out) { *out << row.name; }

class KilledLayout : public LayoutOfTheStandinFiles,
                     public testing::WithParamInterface<KillCase> {};

// The layout_stopper helper runs the same layout and ends its own process
// (TerminateProcess, as a kill from outside would) at the step chosen: the
// folder named is then absent, or the empty folder it was; the run's own
// folder beside it is what the README tells to delete; and the same layout
// again is complete.
TEST_P(KilledLayout, IsNeverTakenForACompleteOne) {
  const KillCase& c = GetParam();
  const std::string folder = base_.Join("share");
  if (c.existsEmpty) ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  DWORD exitCode = 0;
  ASSERT_TRUE(RunProcess("\"" + ModuleFolder() + "\\layout_stopper.exe\" \"" +
                             BuildPath(kStandinLauncher) + "\" \"" + folder + "\" " +
                             std::to_string(c.files),
                         60000, &exitCode));
  ASSERT_EQ(exitCode, kStopperKilled);
  EXPECT_EQ(FolderExists(folder), c.existsEmpty);
  if (c.existsEmpty) EXPECT_EQ(TreeBelow(folder), std::set<std::string>{});
  const std::vector<std::string> leftover = StagingBeside(folder);
  ASSERT_EQ(leftover.size(), 1u) << "the killed layout's own folder";

  LayoutFolder layout;
  size_t limit = 0;
  ASSERT_TRUE(NameLayoutFolder(folder.c_str(), tree_, &layout, &limit));
  StopAfter never{~0u};
  ExpandProgress progress{};
  EXPECT_EQ(LayOut(tree_, &layout, launcher_, StopOnStep, &never, &progress),
            LauncherError::kNone);
  EXPECT_EQ(Incomplete(folder), std::vector<std::string>{});
  EXPECT_EQ(StagingBeside(folder), leftover) << "only the killed one's own folder stays";
}

INSTANTIATE_TEST_SUITE_P(Layout, KilledLayout,
                         testing::Values(KillCase{"AfterTheFirstFileIntoANewFolder", false, 1},
                                         KillCase{"InTheMiddleIntoANewFolder", false, 9},
                                         KillCase{"BeforeTheLastIntoANewFolder", false, 17},
                                         KillCase{"AfterTheFirstFileIntoAnEmptyFolder", true, 1},
                                         KillCase{"InTheMiddleIntoAnEmptyFolder", true, 9},
                                         KillCase{"BeforeTheLastIntoAnEmptyFolder", true, 17}),
                         CaseName());

// --- The name's length --------------------------------------------------------------

// The longest folder name a layout takes is the longest path below the run's
// own folder within MAX_PATH: for the stand-in files "\disk1\_INST32I.EX_"
// (19 characters) after the 15 of ".~mirvoXXXXXXXX".
TEST_F(LayoutOfTheStandinFiles, TheLongestFolderNameLeavesRoomForTheLongestPath) {
  EXPECT_EQ(LayoutFolderLimit(tree_), static_cast<size_t>(MAX_PATH - 1 - 15 - 19));
}

}  // namespace
}  // namespace layout_tests
