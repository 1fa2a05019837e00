// ExpandTree: the callback before every step, interruption, folder creation,
// and a full expansion of the launcher's own embedded distribution.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

// Stops on the given call (1-based); 0 = never.
struct StopAt {
  int stopOn;
  int calls = 0;
  std::vector<ExpandProgress> seen;
};

BOOL Counting(void* context, ExpandProgress* progress) {
  auto* s = static_cast<StopAt*>(context);
  s->seen.push_back(*progress);
  return ++s->calls != s->stopOn;
}

// One folder "disk1" holding "abc.bin" (resource 1 of this program).
struct SmallTree {
  DistributiveEntry files[1] = {{"abc.bin", 3, 904289, 1, nullptr}};
  DistributiveEntry top[1] = {{"disk1", 1, 0, 0, files}};
  DistributiveList list;
  SmallTree() { BuildDistributiveList(list, top, 1); }
};

TEST(ExpandTree, InterruptionAtEachCallback) {
  struct Case {
    const char* name;
    int stopOn;
    bool rootExists, disk1Exists, fileExists;
  };
  // Calls: 1 root folder, 2 before disk1, 3 disk1 folder, 4 before abc.bin.
  const Case cases[] = {
      {"first callback of the root leaves nothing", 1, false, false, false},
      {"before the root's first child: root empty", 2, true, false, false},
      {"first callback of disk1 leaves nothing of disk1", 3, true, false, false},
      {"before disk1's first child: disk1 empty", 4, true, true, false},
      {"never interrupted: everything written", 0, true, true, true},
  };
  for (const Case& c : cases) {
    TempFolder base;
    SmallTree tree;
    const std::string root = base.Join("~mirvo.tmp");
    StopAt stop{c.stopOn};
    ExpandProgress progress{};
    const LauncherError error =
        ExpandTree(tree.list, root.c_str(), GetModuleHandleA(nullptr), Counting, &stop, &progress);
    EXPECT_EQ(error, c.stopOn == 0 ? LauncherError::kNone : LauncherError::kInterrupted)
        << c.name;
    EXPECT_EQ(FolderExists(root), c.rootExists) << c.name;
    EXPECT_EQ(FolderExists(root + "\\disk1"), c.disk1Exists) << c.name;
    EXPECT_EQ(FileExists(root + "\\disk1\\abc.bin"), c.fileExists) << c.name;
  }
}

TEST(ExpandTree, ExistingFolderIsUsedAndAnUncreatableOneIsReported) {
  TempFolder base;
  SmallTree tree;
  StopAt never{0};
  ExpandProgress progress{};
  ASSERT_TRUE(CreateDirectoryA(base.Join("~mirvo.tmp").c_str(), nullptr));
  EXPECT_EQ(ExpandTree(tree.list, base.Join("~mirvo.tmp").c_str(), GetModuleHandleA(nullptr),
                       Counting, &never, &progress),
            LauncherError::kNone);

  const std::string impossible = base.Join("missing\\parent\\~mirvo.tmp");
  const LauncherError error =
      ExpandTree(tree.list, impossible.c_str(), GetModuleHandleA(nullptr), Counting, &never,
                 &progress);
  EXPECT_EQ(error, LauncherError::kFolderNotCreated);
  EXPECT_STREQ(ErrorRow(error).text, "Cannot create temporary directory.");
}

TEST(ExpandTree, FullDistributionOfTheBuiltLauncherMatchesItsInputs) {
  HMODULE launcher =
      LoadLibraryExA(BuildPath(kStandinLauncher).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(launcher, nullptr);
  DistributiveList top;
  ASSERT_TRUE(BuildDistributiveList(top, kDistributiveTop, kDistributiveTopCount));

  TempFolder base;
  const std::string root = base.Join("~mirvo.tmp");
  StopAt never{0};
  ExpandProgress progress{};
  ASSERT_EQ(ExpandTree(top, root.c_str(), launcher, Counting, &never, &progress),
            LauncherError::kNone);
  FreeLibrary(launcher);

  EXPECT_EQ(progress.filesDone, 18u);
  EXPECT_EQ(progress.bytesDone, 4495115u);
  // One callback per folder entered and one before each entry: 1 + 4 for the
  // root, 4 folders, 18 files; nothing after the last file.
  EXPECT_EQ(never.calls, 1 + 4 + 4 + 18);
  EXPECT_EQ(never.seen.back().filesDone, 17u);

  int compared = 0;
  for (const DistributiveNode* folder = top.head; folder; folder = folder->next) {
    for (const DistributiveNode* file = folder->children->head; file; file = file->next) {
      std::string relative = std::string(folder->name) + "\\" + file->name;
      std::string written, original;
      ASSERT_TRUE(ReadFileBytes(root + "\\" + relative, &written)) << relative;
      ASSERT_TRUE(ReadFileBytes(BuildPath("standin-distribution/" + relative), &original))
          << relative;
      EXPECT_TRUE(written == original) << relative << " differs from its input";
      ++compared;
    }
  }
  EXPECT_EQ(compared, 18);
}

}  // namespace
