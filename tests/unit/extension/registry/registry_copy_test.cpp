#include <gtest/gtest.h>

#include <string>

#include "extension/registry/registry_key.h"
#include "extension/registry/registry_tree.h"
#include "tests/unit/extension/registry/registry_test_fixture.h"
#include "tests/support/case_name.h"

namespace registry_tests {
namespace {

using test_support::RegBytes;
using test_support::RegDword;
using test_support::RegText;
using test_support::RegTree;
using test_support::RegValue;

class RegistryCopy : public RegistryTest {
 protected:
  LONG Copy(const std::string& from, const std::string& to) {
    return CopyRegistryTree(HKEY_CURRENT_USER, Path(from).c_str(), HKEY_CURRENT_USER,
                            Path(to).c_str());
  }
};

TEST_F(RegistryCopy, EmptyKeyGivesAnEmptyDestination) {
  Write("Source", RegTree{{"", {}}});
  ASSERT_EQ(Copy("Source", "Copy"), ERROR_SUCCESS);
  EXPECT_EQ(Read("Copy"), (RegTree{{"", {}}}));
}

TEST_F(RegistryCopy, ZeroByteValuesAreCopiedWithNoData) {
  RegTree tree{{"", {{"binary", RegBytes("")}, {"none", RegBytes("", REG_NONE)}}}};
  // A 0-byte string exists only on the NT family: the 9x family's
  // RegSetValueExA measures REG_SZ data with strlen.
  if (RunsAsNtFamily()) tree[""]["string"] = RegBytes("", REG_SZ);
  Write("Source", tree);
  ASSERT_EQ(Copy("Source", "Copy"), ERROR_SUCCESS);
  EXPECT_EQ(Read("Copy"), tree);
}

TEST_F(RegistryCopy, EveryValueTypeRoundTripsByteForByte) {
  const std::string binary("\x00\x01\xff\xbd\x00\x7f", 6);
  RegTree tree{{"",
                {{"", RegText("default value")},
                 {"sz", RegText("C:\\Program Files\\Velandrisca")},
                 {"expand sz", RegText("%SystemRoot%\\system32", REG_EXPAND_SZ)},
                 {"multi sz", RegBytes(std::string("one\0two words\0\0", 16), REG_MULTI_SZ)},
                 {"dword", RegDword(0xdeadbeef)},
                 {"binary", RegBytes(binary)},
                 {"none", RegBytes(binary, REG_NONE)},
                 {"qword", RegBytes(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), 11)},
                 {"big endian", RegBytes("\x12\x34\x56\x78", REG_DWORD_BIG_ENDIAN)},
                 {"private type", RegBytes(binary, 0x4242)}}},
               {"Sub Key", {{"inner", RegDword(7)}}}};
  Write("Source", tree);
  ASSERT_EQ(Copy("Source", "Copy"), ERROR_SUCCESS);
  EXPECT_EQ(Read("Copy"), tree);
  EXPECT_EQ(Read("Source"), tree) << "the source is left as it was";
}

TEST_F(RegistryCopy, DestinationIsMergedNotCleared) {
  Write("Source", RegTree{{"", {{"shared", RegText("from source")}, {"only source", RegDword(1)}}},
                          {"General", {{"Path", RegText("C:\\New\\")}}}});
  Write("Copy", RegTree{{"", {{"shared", RegDword(99)}, {"only destination", RegDword(2)}}},
                        {"General", {{"Language", RegText("en")}}},
                        {"Kept", {{"x", RegDword(3)}}}});
  ASSERT_EQ(Copy("Source", "Copy"), ERROR_SUCCESS);
  EXPECT_EQ(Read("Copy"),
            (RegTree{{"",
                      {{"shared", RegText("from source")},
                       {"only source", RegDword(1)},
                       {"only destination", RegDword(2)}}},
                     {"General", {{"Path", RegText("C:\\New\\")}, {"Language", RegText("en")}}},
                     {"Kept", {{"x", RegDword(3)}}}}));
}

TEST_F(RegistryCopy, MissingSourceReturnsTheOpenCodeAndCreatesNothing) {
  EXPECT_EQ(Copy("Missing", "Copy"), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(Exists("Copy"));
}

// A value larger than the block makes the enumeration report the size it
// needs; the block is replaced by one of exactly that size and kept for the
// smaller values after it. (Wine enumerates values sorted by name, Windows
// in the order they were written; these are written in name order.)
TEST_F(RegistryCopy, ValueBufferGrowsToExactlyTheLargestValue) {
  const std::string big(5000, 'b');
  const std::string medium(4000, 'm');
  RegTree tree{{"",
                {{"a small", RegBytes("123")},
                 {"b large", RegBytes(big)},
                 {"c small", RegBytes("0123456789")},
                 {"d medium", RegBytes(medium)},
                 {"e text", RegText(std::string(3000, 't'))}}}};
  Write("Source", tree);
  HKEY source = OpenKey("Source");
  HKEY destination = OpenKey("Copy");

  RegistryValueBuffer buffer;
  ASSERT_NE(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity, 4u);
  char names[kRegistryNameLength];
  ASSERT_EQ(CopyKeyContents(source, destination, buffer, names), ERROR_SUCCESS);
  EXPECT_EQ(buffer.capacity, 5000u) << "grown to the largest value, never shrunk";
  EXPECT_EQ(Read("Copy"), tree);
}

TEST_F(RegistryCopy, KeyContentsRefuseANullKey) {
  HKEY key = OpenKey("Source");
  RegistryValueBuffer buffer;
  char names[kRegistryNameLength];
  EXPECT_EQ(CopyKeyContents(nullptr, key, buffer, names), ERROR_INVALID_HANDLE);
  EXPECT_EQ(CopyKeyContents(key, nullptr, buffer, names), ERROR_INVALID_HANDLE);
}

// A key handed in by the caller is walked to the end of each of its lists,
// whatever rights it was opened with: a right it lacks fails the enumeration
// that needs it, with the platform's code, after what came before. (The 9x
// family ignores the access asked for when a key is opened.)
enum class Copied { kNothing, kTopValues, kEverything };

struct CallerKeyRightsCase {
  const char* name;
  REGSAM access;
  bool withSubkey;
  LONG expectedNt;
  Copied copiedNt;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const CallerKeyRightsCase& row, std::ostream* out) { *out << row.name; }

class RegistryCopyCallerKey : public RegistryCopy,
                              public ::testing::WithParamInterface<CallerKeyRightsCase> {};

TEST_P(RegistryCopyCallerKey, RightsOfTheCallersKeyDecideTheOutcome) {
  const CallerKeyRightsCase& c = GetParam();
  RegTree tree{{"", {{"first", RegDword(1)}, {"second", RegText("two")}}}};
  if (c.withSubkey) tree["Sub"] = {{"inner", RegDword(3)}};
  Write("Source", tree);
  HKEY destination = OpenKey("Copy");
  HKEY source = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, Path("Source").c_str(), 0, c.access, &source),
            ERROR_SUCCESS);

  RegistryValueBuffer buffer;
  char names[kRegistryNameLength];
  const LONG result = CopyKeyContents(source, destination, buffer, names);
  RegCloseKey(source);
  const bool nt = RunsAsNtFamily();
  EXPECT_EQ(result, nt ? c.expectedNt : ERROR_SUCCESS);
  RegTree expected = tree;
  if (nt && c.copiedNt == Copied::kNothing) expected = RegTree{{"", {}}};
  if (nt && c.copiedNt == Copied::kTopValues) expected = RegTree{{"", tree[""]}};
  EXPECT_EQ(Read("Copy"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, RegistryCopyCallerKey,
    ::testing::Values(
        CallerKeyRightsCase{"values only, no subkeys", KEY_QUERY_VALUE, false,
                            ERROR_ACCESS_DENIED, Copied::kTopValues},
        CallerKeyRightsCase{"values only, a subkey", KEY_QUERY_VALUE, true, ERROR_ACCESS_DENIED,
                            Copied::kTopValues},
        CallerKeyRightsCase{"subkeys only", KEY_ENUMERATE_SUB_KEYS, true, ERROR_ACCESS_DENIED,
                            Copied::kNothing},
        CallerKeyRightsCase{"both rights", KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, true,
                            ERROR_SUCCESS, Copied::kEverything}),
    test_support::CaseName());

struct NameLengthCase {
  const char* name;
  size_t length;
  LONG expected;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const NameLengthCase& row, std::ostream* out) { *out << row.name; }

class RegistryCopyValueName : public RegistryCopy,
                              public ::testing::WithParamInterface<NameLengthCase> {};

// The shared name buffer holds 260 characters and the terminator. A longer
// name makes the enumeration fail with ERROR_MORE_DATA even after the data
// block has grown, and the copy ends with that code; what was copied before
// stays. "A first" is written first and sorts first, "z last" both last.
TEST_P(RegistryCopyValueName, LongNamesEndTheCopyWithTheEnumerationCode) {
  const NameLengthCase& c = GetParam();
  const std::string longName(c.length, 'x');
  Write("Source", RegTree{{"", {{"A first", RegDword(1)}}}});
  Write("Source", RegTree{{"", {{longName, RegBytes("12345678")}}}});
  Write("Source", RegTree{{"", {{"z last", RegDword(3)}}}, {"Sub", {{"v", RegDword(4)}}}});

  EXPECT_EQ(Copy("Source", "Copy"), c.expected);
  RegTree copied = Read("Copy");
  EXPECT_EQ(copied[""].count("A first"), 1u);
  EXPECT_EQ(copied[""].count(longName), c.expected == ERROR_SUCCESS ? 1u : 0u);
  EXPECT_EQ(copied.count("Sub"), c.expected == ERROR_SUCCESS ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RegistryCopyValueName,
    ::testing::Values(NameLengthCase{"260 characters fit with the terminator", 260, ERROR_SUCCESS},
                      NameLengthCase{"261 characters do not", 261, ERROR_MORE_DATA},
                      NameLengthCase{"300 characters do not", 300, ERROR_MORE_DATA}),
    test_support::CaseName());

// On the NT family a source subkey that cannot be read stops the walk with
// the open's code; what was copied before it stays copied.
TEST_F(RegistryCopy, UnreadableSubkeyStopsTheCopyWithItsCode) {
  if (!RunsAsNtFamily()) GTEST_SKIP() << "the 9x family has no key security";
  Write("Source", RegTree{{"", {{"top", RegDword(1)}}},
                          {"A", {{"a", RegDword(2)}}},
                          {"B", {{"b", RegDword(3)}}},
                          {"C", {{"c", RegDword(4)}}}});
  KeyRights noRights(HKEY_CURRENT_USER, Path("Source\\B"), 0);
  EXPECT_EQ(Copy("Source", "Copy"), ERROR_ACCESS_DENIED);
  noRights.Restore();
  EXPECT_EQ(Read("Copy"), (RegTree{{"", {{"top", RegDword(1)}}}, {"A", {{"a", RegDword(2)}}}}))
      << "B cannot be opened, so it is not created, and C is never reached";
}

}  // namespace
}  // namespace registry_tests
