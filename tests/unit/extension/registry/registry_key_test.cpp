#include <gtest/gtest.h>

#include <type_traits>

#include "common/platform_family.h"
#include "extension/registry/registry_key.h"
#include "tests/unit/extension/registry/registry_test_fixture.h"
#include "tests/support/handle_count.h"

namespace registry_tests {
namespace {

static_assert(!std::is_copy_constructible_v<RegistryKey>, "a key has one owner");
static_assert(!std::is_copy_assignable_v<RegistryKey>, "a key has one owner");

class RegistryKeyOwner : public RegistryTest {};

TEST_F(RegistryKeyOwner, ClosesWhatItHoldsAndNothingElse) {
  Write("A", {{"", {}}});
  Write("B", {{"", {}}});
  HKEY parent = OpenKey("");
  const int before = test_support::OpenHandleCount();
  ASSERT_GT(before, 0);
  {
    RegistryKey key;
    EXPECT_EQ(key.Close(), ERROR_SUCCESS) << "nothing held";
    EXPECT_EQ(key.Open(nullptr, "A", KEY_READ), ERROR_INVALID_HANDLE);
    ASSERT_EQ(key.Open(parent, "A", KEY_READ), ERROR_SUCCESS);
    HKEY first = key.Get();
    EXPECT_EQ(key.Open(parent, "Missing", KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key.Get(), first) << "a failed open keeps the held key";
    ASSERT_EQ(key.Open(parent, "B", KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(test_support::OpenHandleCount(), before + 1) << "the first key was closed";
  }
  EXPECT_EQ(test_support::OpenHandleCount(), before) << "the destructor closed the second";
}

TEST_F(RegistryKeyOwner, AttachedRootIsNeverClosed) {
  HKEY root = OpenKey("");
  {
    RegistryKey key;
    key.Attach(root);
    EXPECT_EQ(key.Get(), root);
    EXPECT_EQ(key.Detach(), root);
    EXPECT_EQ(key.Get(), nullptr);
  }
  DWORD value = 1;
  EXPECT_EQ(RegSetValueExA(root, "still open", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value),
                           sizeof value),
            ERROR_SUCCESS);
}

TEST(PlatformFamily, MatchesTheFamilyThisProgramRunsAs) {
  EXPECT_EQ(IsNtFamily(), RunsAsNtFamily());
}

}  // namespace
}  // namespace registry_tests
