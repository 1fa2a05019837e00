#include <gtest/gtest.h>

#include <string>

#include "extension/registry/registry_tree.h"
#include "tests/unit/extension/registry/registry_test_fixture.h"

namespace registry_tests {
namespace {

using test_support::RegDword;
using test_support::RegText;
using test_support::RegTree;

const RegTree kSettings{{"", {{"Version", RegText("1.1")}}},
                        {"General", {{"Path", RegText("C:\\Old\\")}, {"Window", RegDword(3)}}},
                        {"General\\Recent", {{"1", RegText("album.fld")}}}};

class RegistryMove : public RegistryTest {};

TEST_F(RegistryMove, ArgumentsAreCheckedInOrderForCopyAndMove) {
  const char* path = "Software";
  HKEY root = HKEY_CURRENT_USER;
  struct Row {
    const char* name;
    HKEY sourceRoot;
    const char* sourcePath;
    HKEY destinationRoot;
    const char* destinationPath;
    LONG expected;
  };
  const Row rows[] = {
      {"source root before everything", nullptr, nullptr, nullptr, nullptr, ERROR_INVALID_HANDLE},
      {"source path next", root, nullptr, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {"destination root next", root, path, nullptr, nullptr, ERROR_INVALID_HANDLE},
      {"destination path last", root, path, root, nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CopyRegistryTree(r.sourceRoot, r.sourcePath, r.destinationRoot, r.destinationPath),
              r.expected)
        << "copy: " << r.name;
    EXPECT_EQ(MoveRegistryTree(r.sourceRoot, r.sourcePath, r.destinationRoot, r.destinationPath),
              r.expected)
        << "move: " << r.name;
  }
}

TEST_F(RegistryMove, SameRootAndPathsDifferingInCaseChangeNothing) {
  Write("Settings", kSettings);
  for (const char* other : {"Settings", "SETTINGS", "settings"}) {
    EXPECT_EQ(MoveRegistryTree(HKEY_CURRENT_USER, Path("Settings").c_str(), HKEY_CURRENT_USER,
                               Path(other).c_str()),
              ERROR_SUCCESS)
        << other;
    EXPECT_EQ(Read("Settings"), kSettings) << other;
  }
}

TEST_F(RegistryMove, SamePathUnderTwoRootsIsCopiedThenDeleted) {
  Write("One\\Tree", kSettings);
  Write("Two\\Tree", RegTree{{"", {{"Kept", RegDword(9)}}}});
  HKEY one = OpenKey("One");
  HKEY two = OpenKey("Two");
  EXPECT_EQ(MoveRegistryTree(one, "Tree", two, "Tree"), ERROR_SUCCESS);
  EXPECT_FALSE(Exists("One\\Tree"));
  EXPECT_TRUE(Exists("One")) << "only the moved tree goes";
  RegTree expected = kSettings;
  expected[""]["Kept"] = RegDword(9);
  EXPECT_EQ(Read("Two\\Tree"), expected);
}

TEST_F(RegistryMove, FailedCopyDeletesNothing) {
  Write("Source", kSettings);
  // A value name the copy's 261-character buffer cannot hold.
  Write("Source", RegTree{{"General", {{std::string(300, 'n'), RegDword(1)}}}});
  RegTree before = Read("Source");
  EXPECT_EQ(MoveRegistryTree(HKEY_CURRENT_USER, Path("Source").c_str(), HKEY_CURRENT_USER,
                             Path("Destination").c_str()),
            ERROR_MORE_DATA);
  EXPECT_EQ(Read("Source"), before);
  EXPECT_TRUE(Exists("Destination")) << "what was copied before the failure stays";
}

// The copy only reads the source; the delete needs KEY_WRITE and DELETE.
TEST_F(RegistryMove, FailedDeleteStillReportsTheCopysSuccess) {
  if (!RunsAsNtFamily()) GTEST_SKIP() << "the 9x family has no key security";
  Write("Source", kSettings);
  KeyRights readOnly(HKEY_CURRENT_USER, Path("Source\\General\\Recent"), KEY_READ);
  EXPECT_EQ(MoveRegistryTree(HKEY_CURRENT_USER, Path("Source").c_str(), HKEY_CURRENT_USER,
                             Path("Destination").c_str()),
            ERROR_SUCCESS);
  readOnly.Restore();
  EXPECT_EQ(Read("Destination"), kSettings);
  EXPECT_EQ(Read("Source"), kSettings) << "the walk stopped at its first key";
}

}  // namespace
}  // namespace registry_tests
