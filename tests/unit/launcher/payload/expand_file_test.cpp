// ExpandFile against resources of this test program: every failure gives its
// error, whose message is the one its box shows, and leaves no file behind.
#include <gtest/gtest.h>

#include <string.h>

#include "launcher/payload/expand_tree.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

constexpr uint32_t kAbcChecksum = 904289;

DistributiveNode FileNode(uint16_t resourceId, uint32_t size, uint32_t checksum) {
  DistributiveNode node{};
  strcpy(node.name, "file.bin");
  node.size = size;
  node.checksum = checksum;
  node.resourceId = resourceId;
  return node;
}

TEST(ExpandFile, FailuresGiveTheirErrorAndWriteNothing) {
  struct Case {
    const char* name;
    uint16_t resourceId;
    uint32_t size;
    uint32_t checksum;
    LauncherError error;
    const char* message;
  };
  const Case cases[] = {
      {"missing resource", 99, 3, kAbcChecksum, LauncherError::kResourceNotFound,
       "Cannot find binary resource.\r\nInstallation file may be corrupted."},
      {"resource of size 0", 2, 0, 0, LauncherError::kResourceNotSized,
       "Cannot obtain size of binary resource.\r\nInstallation file may be corrupted."},
      {"resource one byte shorter than the file", 4, 3, kAbcChecksum,
       LauncherError::kResourceWrongSize,
       "Size of binary resource is incorrect.\r\nInstallation file may be corrupted."},
      {"a changed byte fails the checksum", 1, 3, kAbcChecksum + 1,
       LauncherError::kChecksumIncorrect,
       "Checksum is incorrect.\r\nInstallation file may be corrupted."},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string target = folder.Join("file.bin");
    DistributiveNode node = FileNode(c.resourceId, c.size, c.checksum);
    ExpandProgress progress{7, 70};

    const LauncherError error =
        ExpandFile(node, target.c_str(), GetModuleHandleA(nullptr), &progress);
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_STREQ(ErrorRow(error).text, c.message) << c.name;
    EXPECT_FALSE(FileExists(target)) << c.name;
    EXPECT_EQ(progress.filesDone, 7u) << c.name;
    EXPECT_EQ(progress.bytesDone, 70u) << c.name;
  }
}

TEST(ExpandFile, LongerResourceIsAcceptedAndOnlyTheFileBytesAreWritten) {
  TempFolder folder;
  const std::string target = folder.Join("file.bin");
  DistributiveNode node = FileNode(3, 3, kAbcChecksum);  // resource holds "abcd"
  ExpandProgress progress{1, 10};
  ASSERT_EQ(ExpandFile(node, target.c_str(), GetModuleHandleA(nullptr), &progress),
            LauncherError::kNone);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(target, &bytes));
  EXPECT_EQ(bytes, "abc");
  EXPECT_EQ(progress.filesDone, 2u);
  EXPECT_EQ(progress.bytesDone, 13u);

  // An empty file travels in a padded one-byte resource and comes out empty.
  DistributiveNode empty = FileNode(3, 0, 0);
  const std::string emptyTarget = folder.Join("empty.bin");
  ASSERT_EQ(ExpandFile(empty, emptyTarget.c_str(), GetModuleHandleA(nullptr), &progress),
            LauncherError::kNone);
  ASSERT_TRUE(ReadFileBytes(emptyTarget, &bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(progress.filesDone, 3u);
}

// A file is created new or not at all: whatever holds the name already (a
// file, a file held open, a link to a file elsewhere) is left byte for byte
// as it was, and the expansion stops there with the create's error.
TEST(ExpandFile, AnExistingNameIsNeverOpenedAndIsReported) {
  struct Case {
    const char* name;
    bool heldOpen;
  };
  const Case cases[] = {{"a file", false}, {"a file held open without sharing", true}};
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string target = folder.Join("file.bin");
    ASSERT_TRUE(WriteFileBytes(target, "old contents, longer than abc"));
    HANDLE held = c.heldOpen ? CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr,
                                           OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
    ASSERT_TRUE(!c.heldOpen || held != INVALID_HANDLE_VALUE) << c.name;
    DistributiveNode node = FileNode(1, 3, kAbcChecksum);
    ExpandProgress progress{};
    bool created = true;
    const LauncherError error =
        ExpandFile(node, target.c_str(), GetModuleHandleA(nullptr), &progress, &created);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_EQ(error, LauncherError::kFileNotCreated) << c.name;
    EXPECT_STREQ(ErrorRow(error).text, "Cannot create temporary file.") << c.name;
    EXPECT_FALSE(created) << c.name;
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(target, &bytes));
    EXPECT_EQ(bytes, "old contents, longer than abc") << c.name;
    EXPECT_EQ(progress.filesDone, 0u) << c.name;
  }
}

}  // namespace
