#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "extension/registry/registry_tree.h"
#include "tests/unit/extension/registry/registry_test_fixture.h"

namespace registry_tests {
namespace {

using test_support::KeysOf;
using test_support::RegDword;
using test_support::RegText;
using test_support::RegTree;

class RegistryDelete : public RegistryTest {
 protected:
  LONG Delete(const std::string& below) {
    return DeleteRegistryTree(HKEY_CURRENT_USER, Path(below).c_str());
  }
};

// Sibling names fall in strictly shorter order when sorted: Wine's 9x-family
// RegDeleteKeyA stops at a sibling not shorter than the one before it (see
// NinexDeleteIsTheOnePlatformCall), and this tree serves both families.
const RegTree kThreeLevels{{"", {{"top", RegDword(1)}}},
                           {"Albums", {{"a", RegText("x")}}},
                           {"Albums\\Trip", {{"b", RegDword(2)}}},
                           {"Albums\\Trip\\Day", {{"c", RegDword(3)}}},
                           {"View", {{"d", RegDword(4)}}}};

TEST_F(RegistryDelete, ThreeLevelTreeGoesAndItsNeighboursStay) {
  Write("Tree", kThreeLevels);
  Write("Neighbour", RegTree{{"", {{"n", RegDword(5)}}}});
  EXPECT_EQ(Delete("Tree"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists("Tree"));
  EXPECT_EQ(Read("Neighbour"), (RegTree{{"", {{"n", RegDword(5)}}}}));
}

TEST_F(RegistryDelete, MissingPathReturnsTheOpenCodeAndChangesNothing) {
  Write("Tree", kThreeLevels);
  EXPECT_EQ(Delete("Tree\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Read("Tree"), kThreeLevels);
}

TEST_F(RegistryDelete, ArgumentsAreCheckedHandleFirst) {
  EXPECT_EQ(DeleteRegistryTree(nullptr, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DeleteRegistryTree(nullptr, "x"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DeleteRegistryTree(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
}

// Wine accepts a 256-character key name (Windows stops at 255); it does not
// fit the delete walk's 256-character buffer, so the enumeration fails, the
// loop ends and the key's own delete fails because it still has a subkey.
const std::string kUnlistedName(256, 'k');

enum class Blocking {
  kReadOnly,        // everyone may only read: the walk cannot open it
  kUnlistedSubkey,  // it holds a subkey the walk cannot list: it cannot be deleted
};

struct BlockedCase {
  const char* name;
  const char* blockedKey;  // below Tree
  Blocking blocking;
  std::set<std::string> remaining;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const BlockedCase& row, std::ostream* out) { *out << row.name; }

class RegistryDeleteBlocked : public RegistryDelete,
                              public ::testing::WithParamInterface<BlockedCase> {};

// The NT walk goes leaf first in sorted order and stops at the first key it
// cannot open or delete: what went before is gone, that key, its parents and
// the siblings not reached yet stay, and the code comes back unchanged.
TEST_P(RegistryDeleteBlocked, WalkStopsAtTheFirstKeyItCannotOpenOrDelete) {
  if (!RunsAsNtFamily()) GTEST_SKIP() << "the 9x family deletes with one platform call";
  const BlockedCase& c = GetParam();
  Write("Tree", RegTree{{"", {}},
                        {"A", {}},
                        {"A\\A1", {}},
                        {"B", {}},
                        {"B\\B1", {}},
                        {"B\\B1\\Leaf", {}},
                        {"B\\B2", {}},
                        {"C", {}}});
  std::set<std::string> remaining = c.remaining;
  std::unique_ptr<KeyRights> readOnly;
  if (c.blocking == Blocking::kReadOnly) {
    readOnly = std::make_unique<KeyRights>(HKEY_CURRENT_USER,
                                           Path(std::string("Tree\\") + c.blockedKey), KEY_READ);
  } else {
    HKEY blocked = OpenKey(std::string("Tree\\") + c.blockedKey);
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExA(blocked, kUnlistedName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    remaining.insert(std::string(c.blockedKey) + "\\" + kUnlistedName);
  }
  EXPECT_EQ(Delete("Tree"), ERROR_ACCESS_DENIED);
  readOnly.reset();
  EXPECT_EQ(KeysOf(Read("Tree")), remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Blocked, RegistryDeleteBlocked,
    ::testing::Values(
        BlockedCase{"UnopenableMiddleKeyKeepsItsSubtreeAndLaterSiblings", "B", Blocking::kReadOnly,
                    {"", "B", "B\\B1", "B\\B1\\Leaf", "B\\B2", "C"}},
        BlockedCase{"UnopenableDeepKeyKeepsItsParentsAndLaterSiblings", "B\\B1",
                    Blocking::kReadOnly, {"", "B", "B\\B1", "B\\B1\\Leaf", "B\\B2", "C"}},
        BlockedCase{"UndeletableLeafKeepsItsParentsAndLaterSiblings", "B\\B1\\Leaf",
                    Blocking::kUnlistedSubkey, {"", "B", "B\\B1", "B\\B1\\Leaf", "B\\B2", "C"}},
        BlockedCase{"UndeletableLastKeyStopsOnlyThere", "C", Blocking::kUnlistedSubkey,
                    {"", "C"}}),
    [](const ::testing::TestParamInfo<BlockedCase>& info) { return info.param.name; });

// An enumeration failure only ends the loop: the key's own delete is tried
// and its code returned.
TEST_F(RegistryDelete, EnumerationFailureEndsTheLoopAndTheKeysDeleteDecides) {
  if (!RunsAsNtFamily()) GTEST_SKIP() << "the 9x family deletes with one platform call";
  const std::string& longName = kUnlistedName;
  HKEY tree = OpenKey("Tree");
  HKEY child = nullptr;
  ASSERT_EQ(RegCreateKeyExA(tree, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(child);
  EXPECT_EQ(Delete("Tree"), ERROR_ACCESS_DENIED) << "a key with subkeys cannot be deleted";
  EXPECT_EQ(KeysOf(Read("Tree")), (std::set<std::string>{"", longName}));
}

// On the 9x family the delete is RegDeleteKeyA alone. Wine's 9x-family
// RegDeleteKeyA reuses one name length across its loop, so it fails with 5
// when a later sibling's name is not shorter than the one before it ("Albums"
// then "General"); the leaf-first walk would delete this tree. The quirk thus
// shows that the one platform call was made.
TEST_F(RegistryDelete, NinexDeleteIsTheOnePlatformCall) {
  if (RunsAsNtFamily()) GTEST_SKIP() << "the NT family walks the tree";
  Write("Tree", kThreeLevels);
  EXPECT_EQ(Delete("Tree"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists("Tree"));

  const RegTree quirk{{"", {}}, {"Albums", {}}, {"General", {}}};
  Write("Quirk", quirk);
  EXPECT_EQ(Delete("Quirk"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(KeysOf(Read("Quirk")), (std::set<std::string>{"", "General"}));
}

}  // namespace
}  // namespace registry_tests
