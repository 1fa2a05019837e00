// Removal of an expanded tree on real files.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

#include "launcher/payload/remove_tree.h"
#include "tests/unit/launcher/payload/expanded_tree.h"
#include "tests/support/case_name.h"

namespace remove_tests {
namespace {

using Paths = std::set<std::string>;

class RemoveTreeTest : public ExpandedTree {};

TEST_F(RemoveTreeTest, CompleteExpansionRemovedLeavesNothing) {
  ASSERT_TRUE(Expand());
  Paths written;
  for (const std::string& path : ManifestPaths(top_)) written.insert(InRoot(path));
  written.insert(InRoot(""));
  ASSERT_EQ(Remaining(base_.Path()), written);  // 18 files and 5 folders

  EXPECT_TRUE(RemoveTree(top_, root_.c_str()));
  EXPECT_EQ(Remaining(base_.Path()), Paths{});
}

TEST_F(RemoveTreeTest, UserFilesInTheTreeAreNeverDeleted) {
  ASSERT_TRUE(Expand());
  ASSERT_TRUE(CreateDirectoryA(base_.Join(InRoot("disk4\\Mine")).c_str(), nullptr));
  const char* userFiles[] = {"disk1\\photo.jpg", "notes.txt", "disk4\\Mine\\album.txt"};
  for (const char* file : userFiles)
    ASSERT_TRUE(test_support::WriteFileBytes(base_.Join(InRoot(file)), file));

  EXPECT_FALSE(RemoveTree(top_, root_.c_str()));

  // Every manifest file went; the folders holding user files stay with them.
  EXPECT_EQ(Remaining(base_.Path()),
            (Paths{InRoot(""), InRoot("disk1"), InRoot("disk1\\photo.jpg"), InRoot("notes.txt"),
                   InRoot("disk4"), InRoot("disk4\\Mine"), InRoot("disk4\\Mine\\album.txt")}));
  for (const char* file : userFiles) {
    std::string bytes;
    ASSERT_TRUE(test_support::ReadFileBytes(base_.Join(InRoot(file)), &bytes));
    EXPECT_EQ(bytes, file);
  }
}

TEST_F(RemoveTreeTest, AMissingFileCountsAsFailedThoughLaterFilesGo) {
  ASSERT_TRUE(Expand());
  ASSERT_TRUE(DeleteFileA(base_.Join(InRoot("disk1\\SETUP.EXE")).c_str()));

  EXPECT_FALSE(RemoveTree(top_, root_.c_str()));
  // disk1 is empty, but its own level does not remove it.
  EXPECT_EQ(Remaining(base_.Path()), (Paths{InRoot(""), InRoot("disk1")}));
}

// --- A file of the tree in use by another process ---------------------------

struct InUseCase {
  const char* name;
  const char* file;  // relative to the root
  bool running;      // the file is a running program rather than held open
};

void PrintTo(const InUseCase& c, std::ostream* os) { *os << c.name; }

// Each is held longer than the removal's retries for a file in use last
// (about 3 seconds; remove_retry_test.cpp has the holds they outlast).
const InUseCase kInUseCases[] = {
    {"a file held open keeps disk1 and the root", "disk1\\SETUP.INI", false},
    {"the only file of disk3 held open keeps disk3 and the root", "disk3\\data3.cab", false},
    {"_ISDEL.EXE held open is a sharing violation, retried as any file, not as the self-deleter",
     "disk1\\_ISDEL.EXE", false},
    {"a running SETUP.EXE is access denied, retried as any file", "disk1\\SETUP.EXE", true},
};

class RemoveInUseTest : public ExpandedTree, public testing::WithParamInterface<InUseCase> {};

TEST_P(RemoveInUseTest, BlocksItsFolderAndEveryFolderAbove) {
  const InUseCase& c = GetParam();
  ASSERT_TRUE(Expand());
  std::string file = base_.Join(InRoot(c.file));
  FileInUse user;
  // Longer than the retries for a file in use, shorter than the self-deleter's
  // ten seconds: a removal that took _ISDEL.EXE held open for the running
  // self-deleter would see it end and succeed.
  constexpr DWORD kLifetimeMs = 5000;
  ASSERT_TRUE(c.running ? user.Run(file, kLifetimeMs) : user.Hold(file, kLifetimeMs));

  EXPECT_FALSE(RemoveTree(top_, root_.c_str()));
  ASSERT_TRUE(user.Running());

  std::string relative = c.file;
  std::string folder = relative.substr(0, relative.find('\\'));
  EXPECT_EQ(Remaining(base_.Path()), (Paths{InRoot(""), InRoot(folder), InRoot(relative)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveInUseTest, testing::ValuesIn(kInUseCases),
                         test_support::CaseName());

// --- The process's current directory inside the tree ------------------------

struct CurrentDirectoryCase {
  const char* name;
  const char* current;  // relative to the test folder; "" = the test folder
};

void PrintTo(const CurrentDirectoryCase& c, std::ostream* os) { *os << c.name; }

const CurrentDirectoryCase kCurrentDirectoryCases[] = {
    {"inside the root in disk1", "~mirvo.tmp\\disk1"},
    {"the root itself", "~mirvo.tmp"},
    {"disk1 named in other case", "~MIRVO.TMP\\DISK1"},
    {"outside the tree", ""},
};

class RemoveFromCurrentDirectoryTest
    : public ExpandedTreeRestoringDirectory,
      public testing::WithParamInterface<CurrentDirectoryCase> {};

TEST_P(RemoveFromCurrentDirectoryTest, StepsOutAndRemovesTheRoot) {
  ASSERT_TRUE(Expand());
  std::string current = *GetParam().current ? base_.Join(GetParam().current) : base_.Path();
  ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));

  EXPECT_TRUE(RemoveTree(top_, root_.c_str()));
  EXPECT_EQ(Remaining(base_.Path()), Paths{});
  EXPECT_EQ(lstrcmpiA(CurrentDirectory().c_str(), base_.Path().c_str()), 0)
      << CurrentDirectory();
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveFromCurrentDirectoryTest,
                         testing::ValuesIn(kCurrentDirectoryCases),
                         test_support::CaseName());

// --- Removal after an interrupted expansion ---------------------------------

struct InterruptedCase {
  const char* name;
  int stopAtFiles;  // the expansion is interrupted once this many are written
  bool removed;
  std::initializer_list<const char*> remaining;  // relative to the test folder
};

void PrintTo(const InterruptedCase& c, std::ostream* os) { *os << c.name; }

const InterruptedCase kInterruptedCases[] = {
    {"inside disk1: the written files go, disk1 and the root stay", 5, false,
     {"~mirvo.tmp", "~mirvo.tmp\\disk1"}},
    {"before disk2 was created: everything written goes with the root", 15, true, {}},
    {"before anything was written: nothing to remove", 0, false, {}},
};

class RemoveInterruptedTest : public ExpandedTree,
                              public testing::WithParamInterface<InterruptedCase> {};

TEST_P(RemoveInterruptedTest, RemovesWhatWasWritten) {
  const InterruptedCase& c = GetParam();
  ASSERT_FALSE(Expand(c.stopAtFiles));

  EXPECT_EQ(RemoveTree(top_, root_.c_str()), c.removed);
  EXPECT_EQ(Remaining(base_.Path()), Paths(c.remaining.begin(), c.remaining.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveInterruptedTest, testing::ValuesIn(kInterruptedCases),
                         test_support::CaseName());

}  // namespace
}  // namespace remove_tests
