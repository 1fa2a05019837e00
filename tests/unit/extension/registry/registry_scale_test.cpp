// Deep and wide trees: the walks hold a fixed number of handles per level and
// give every one back.
#include <gtest/gtest.h>

#include <string>

#include "extension/registry/registry_tree.h"
#include "tests/unit/extension/registry/registry_test_fixture.h"
#include "tests/support/handle_count.h"

namespace registry_tests {
namespace {

using test_support::RegTree;
using test_support::RegValue;

constexpr int kLevels = 100;
constexpr int kValues = 10000;

class RegistryScale : public RegistryTest {
 protected:
  // Copies Source to Copy and deletes both, counting handles around each.
  void CopyAndDelete(const RegTree& tree) {
    HKEY warm = OpenKey("");  // the root key's cached handle is opened before counting
    (void)warm;
    const int handles = test_support::OpenHandleCount();
    ASSERT_GT(handles, 0);

    ASSERT_EQ(CopyRegistryTree(HKEY_CURRENT_USER, Path("Source").c_str(), HKEY_CURRENT_USER,
                               Path("Copy").c_str()),
              ERROR_SUCCESS);
    EXPECT_EQ(test_support::OpenHandleCount(), handles) << "after the copy";
    EXPECT_EQ(Read("Copy"), tree);

    EXPECT_EQ(DeleteRegistryTree(HKEY_CURRENT_USER, Path("Copy").c_str()), ERROR_SUCCESS);
    EXPECT_EQ(test_support::OpenHandleCount(), handles) << "after deleting the copy";
    EXPECT_FALSE(Exists("Copy"));
    EXPECT_EQ(MoveRegistryTree(HKEY_CURRENT_USER, Path("Source").c_str(), HKEY_CURRENT_USER,
                               Path("Moved").c_str()),
              ERROR_SUCCESS);
    EXPECT_EQ(test_support::OpenHandleCount(), handles) << "after the move";
    EXPECT_FALSE(Exists("Source"));
    EXPECT_EQ(Read("Moved"), tree);
  }
};

TEST_F(RegistryScale, HundredLevelsDeep) {
  RegTree tree;
  std::string path;
  for (int level = 0; level <= kLevels; ++level) {
    tree[path]["level"] = RegValue{REG_DWORD, std::string(reinterpret_cast<char*>(&level), 4)};
    path += (path.empty() ? "" : "\\") + std::string("Level ") + std::to_string(level);
  }
  Write("Source", tree);
  CopyAndDelete(tree);
}

TEST_F(RegistryScale, TenThousandValues) {
  RegTree tree;
  for (int i = 0; i < kValues; ++i)
    tree[""]["Value " + std::to_string(i)] =
        RegValue{REG_BINARY, std::string(static_cast<size_t>(i % 97), static_cast<char>(i))};
  Write("Source", tree);
  CopyAndDelete(tree);
}

}  // namespace
}  // namespace registry_tests
