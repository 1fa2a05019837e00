// ExpandFile against resources of this test program: every failure shows its
// message, owned by the window passed in, and leaves no file behind.
#include <gtest/gtest.h>

#include <string.h>

#include "launcher/payload/expand.h"
#include "tests/support/dialog_answerer.h"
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

// A hidden top-level window to own the message boxes.
struct OwnerWindow {
  HWND hwnd = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
  ~OwnerWindow() { DestroyWindow(hwnd); }
};

TEST(ExpandFile, FailuresShowTheirMessageAndWriteNothing) {
  struct Case {
    const char* name;
    uint16_t resourceId;
    uint32_t size;
    uint32_t checksum;
    const char* message;
  };
  const Case cases[] = {
      {"missing resource", 99, 3, kAbcChecksum,
       "Cannot find binary resource.\r\nInstallation file may be corrupted."},
      {"resource of size 0", 2, 0, 0,
       "Cannot obtain size of binary resource.\r\nInstallation file may be corrupted."},
      {"resource one byte shorter than the file", 4, 3, kAbcChecksum,
       "Size of binary resource is incorrect.\r\nInstallation file may be corrupted."},
      {"a changed byte fails the checksum", 1, 3, kAbcChecksum + 1,
       "Checksum is incorrect.\r\nInstallation file may be corrupted."},
  };
  OwnerWindow owner;
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string target = folder.Join("file.bin");
    DistributiveNode node = FileNode(c.resourceId, c.size, c.checksum);
    ExpandProgress progress{7, 70};

    DialogAnswerer box("Velandrisca Installation", IDOK);
    EXPECT_FALSE(ExpandFile(node, target.c_str(), owner.hwnd, GetModuleHandleA(nullptr),
                            &progress))
        << c.name;
    const DialogSeen& seen = box.Result();
    ASSERT_TRUE(seen.found) << c.name;
    EXPECT_EQ(seen.text, c.message) << c.name;
    EXPECT_EQ(seen.owner, owner.hwnd) << c.name;
    EXPECT_EQ(seen.iconId, 0x7F01u) << c.name << ": error icon";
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
  ASSERT_TRUE(ExpandFile(node, target.c_str(), nullptr, GetModuleHandleA(nullptr), &progress));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(target, &bytes));
  EXPECT_EQ(bytes, "abc");
  EXPECT_EQ(progress.filesDone, 2u);
  EXPECT_EQ(progress.bytesDone, 13u);

  // An empty file travels in a padded one-byte resource and comes out empty.
  DistributiveNode empty = FileNode(3, 0, 0);
  ASSERT_TRUE(ExpandFile(empty, target.c_str(), nullptr, GetModuleHandleA(nullptr), &progress));
  ASSERT_TRUE(ReadFileBytes(target, &bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(progress.filesDone, 3u);
}

TEST(ExpandFile, ExistingFileIsTruncatedButAnUnwritableOneIsReported) {
  TempFolder folder;
  const std::string target = folder.Join("file.bin");
  ASSERT_TRUE(WriteFileBytes(target, "old contents, longer than abc"));
  DistributiveNode node = FileNode(1, 3, kAbcChecksum);
  ExpandProgress progress{};
  ASSERT_TRUE(ExpandFile(node, target.c_str(), nullptr, GetModuleHandleA(nullptr), &progress));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(target, &bytes));
  EXPECT_EQ(bytes, "abc");

  // The target cannot be created: Wine running as root ignores the read-only
  // attribute (root may write any file), so the file is held open without
  // sharing instead, which refuses the create on every platform.
  ASSERT_TRUE(WriteFileBytes(target, "in use"));
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  OwnerWindow owner;
  DialogAnswerer box("Velandrisca Installation", IDOK);
  EXPECT_FALSE(ExpandFile(node, target.c_str(), owner.hwnd, GetModuleHandleA(nullptr), &progress));
  EXPECT_EQ(box.Result().text, "Cannot create temporary file.");
  CloseHandle(held);
  ASSERT_TRUE(ReadFileBytes(target, &bytes));
  EXPECT_EQ(bytes, "in use");
  EXPECT_EQ(progress.filesDone, 1u);
}

}  // namespace
