// Names of the tree compared without the user's locale: only ASCII letters
// fold, so a Turkish locale changes nothing.
#include <gtest/gtest.h>

#include "common/ascii_name.h"
#include "launcher/payload/remove_tree.h"
#include "tests/unit/launcher/payload/expanded_tree.h"
#include "tests/unit/launcher/payload/turkish_locale.h"

namespace remove_tests {
namespace {

struct NameCase {
  const char* name;
  const char* a;
  const char* b;
  bool equal;
};

const NameCase kNameCases[] = {
    {"the self-deleter as the manifest spells it", "_ISDEL.EXE", "_isdel.exe", true},
    {"a root path with I in it", "C:\\~MIRVO.TMP\\DISK1", "c:\\~mirvo.tmp\\disk1", true},
    {"the same text", "disk1", "disk1", true},
    {"two empty texts", "", "", true},
    {"one text a prefix of the other", "_isdel.ex", "_isdel.exe", false},
    {"the other text a prefix of the one", "_isdel.exe", "_isdel.ex", false},
    {"dotless i is not I", "_\xFDSDEL.EXE", "_ISDEL.EXE", false},
    {"code-page letters are not folded", "\xC0", "\xE0", false},
    {"a letter and the byte 32 above it that is no letter", "@", "`", false},
};

TEST(EqualIgnoringAsciiCase, FoldsAsciiLettersOnly) {
  for (const NameCase& c : kNameCases) EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.name;
}

TEST(EqualIgnoringAsciiCase, GivesTheSameAnswersUnderATurkishLocale) {
  TurkishThreadLocale turkish;
  ASSERT_TRUE(turkish.Set());
  for (const NameCase& c : kNameCases) EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.name;
}

class TurkishRemoveTest : public ExpandedTreeRestoringDirectory {};

TEST_F(TurkishRemoveTest, StepsOutOfTheRootNamedInCapitalsAndRemovesIt) {
  ASSERT_TRUE(Expand());
  ASSERT_TRUE(SetCurrentDirectoryA(base_.Join("~MIRVO.TMP\\DISK1").c_str()));
  TurkishThreadLocale turkish;
  ASSERT_TRUE(turkish.Set());

  EXPECT_TRUE(RemoveTree(top_, root_.c_str()));
  EXPECT_EQ(Remaining(base_.Path()), std::set<std::string>{});
}

}  // namespace
}  // namespace remove_tests
