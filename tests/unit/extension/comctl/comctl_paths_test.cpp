// The fixed buffers of the Common Controls update: comctl32.dll's path from
// the system folder, the updater's path from the library's, the command line.
// Each buffer is followed by a guard of 0xbd bytes that must stay untouched.
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>

#include "extension/comctl/comctl_update.h"
#include "extension/comctl/updater_process.h"

namespace {

template <size_t N>
struct Guarded {
  char text[N];
  unsigned char guard[32];
  Guarded() { memset(this, 0xbd, sizeof *this); }
  bool GuardIntact() const {
    for (unsigned char b : guard)
      if (b != 0xbd) return false;
    return true;
  }
};

// "C:\aaa...\aaa<tail>" of exactly `length` characters.
std::string PathOfLength(size_t length, const std::string& tail) {
  std::string path = "C:";
  while (path.size() + tail.size() < length) {
    path += (path.size() % 60 == 2) ? '\\' : 'a';
  }
  if (path.back() == '\\') path.back() = 'b';
  return path + tail;
}

struct ComctlPathCase {
  const char* name;
  std::string folder;
  bool ok;
  std::string expected;  // when ok
};
void PrintTo(const ComctlPathCase& c, std::ostream* os) { *os << c.name; }

class ComctlPathTest : public testing::TestWithParam<ComctlPathCase> {};

TEST_P(ComctlPathTest, AppendsTheNameWithinMaxPath) {
  const ComctlPathCase& c = GetParam();
  Guarded<MAX_PATH> out;
  EXPECT_EQ(BuildComctlPath(c.folder.c_str(), out.text), c.ok);
  if (c.ok) EXPECT_EQ(std::string(out.text), c.expected);
  EXPECT_TRUE(out.GuardIntact());
}

const std::string folder246 = PathOfLength(246, "");
const std::string folder247 = PathOfLength(247, "");

INSTANTIATE_TEST_SUITE_P(
    Folders, ComctlPathTest,
    testing::Values(
        ComctlPathCase{"BackslashIsAdded", "C:\\WINDOWS\\SYSTEM", true,
                       "C:\\WINDOWS\\SYSTEM\\comctl32.dll"},
        ComctlPathCase{"BackslashIsNotDoubled", "C:\\", true, "C:\\comctl32.dll"},
        ComctlPathCase{"Folder246Fits", folder246, true, folder246 + "\\comctl32.dll"},
        ComctlPathCase{"Folder246WithBackslashFits", folder246 + "\\", true,
                       folder246 + "\\comctl32.dll"},
        ComctlPathCase{"Folder247IsRefused", folder247, false, ""},
        ComctlPathCase{"Folder247WithBackslashIsRefused", folder247 + "\\", false, ""}),
    [](const testing::TestParamInfo<ComctlPathCase>& info) { return std::string(info.param.name); });

struct UpdaterPathCase {
  const char* name;
  std::string library;
  bool ok;
  std::string expected;  // when ok
};
void PrintTo(const UpdaterPathCase& c, std::ostream* os) { *os << c.name; }

class UpdaterPathTest : public testing::TestWithParam<UpdaterPathCase> {};

TEST_P(UpdaterPathTest, ReplacesTheLast10Characters) {
  const UpdaterPathCase& c = GetParam();
  Guarded<MAX_PATH> path;
  ASSERT_LT(c.library.size(), sizeof path.text);
  memcpy(path.text, c.library.c_str(), c.library.size() + 1);
  EXPECT_EQ(UpdaterPathFromLibraryPath(path.text), c.ok);
  if (c.ok) EXPECT_EQ(std::string(path.text), c.expected);
  EXPECT_TRUE(path.GuardIntact());
}

const std::string library257 = PathOfLength(257, "\\VlInst.dll");

INSTANTIATE_TEST_SUITE_P(
    Libraries, UpdaterPathTest,
    testing::Values(
        UpdaterPathCase{"ShippedNameBecomesTheUpdater", "C:\\Temp\\Setup\\VlInst.dll", true,
                        "C:\\Temp\\Setup\\40comupd.exe"},
        UpdaterPathCase{"OtherNameIsCutByCountNotAtTheBackslash", "C:\\Setup\\MyInstall.dll", true,
                        "C:\\Setup\\MyI40comupd.exe"},
        UpdaterPathCase{"Library257Fits", library257, true,
                        library257.substr(0, 247) + "40comupd.exe"},
        UpdaterPathCase{"Library258IsRefused", PathOfLength(258, "\\VlInst.dll"), false, ""},
        UpdaterPathCase{"Library259IsRefused", PathOfLength(259, "\\VlInst.dll"), false, ""},
        UpdaterPathCase{"PathShorterThanTheNameIsRefused", "a.dll", false, ""}),
    [](const testing::TestParamInfo<UpdaterPathCase>& info) { return std::string(info.param.name); });

TEST(UpdaterCommandLine, QuotesThePathAndAddsTheSwitches) {
  Guarded<kUpdaterCommandLineSize> line;
  ASSERT_TRUE(BuildUpdaterCommandLine("C:\\Temp\\Setup\\40comupd.exe", line.text));
  EXPECT_STREQ(line.text, "\"C:\\Temp\\Setup\\40comupd.exe\" /r:n /q:a");
  EXPECT_TRUE(line.GuardIntact());
}

TEST(UpdaterCommandLine, LongestUpdaterPathFits) {
  std::string updater = PathOfLength(259, "\\40comupd.exe");
  Guarded<kUpdaterCommandLineSize> line;
  ASSERT_TRUE(BuildUpdaterCommandLine(updater.c_str(), line.text));
  EXPECT_EQ(std::string(line.text), "\"" + updater + "\" /r:n /q:a");
  EXPECT_TRUE(line.GuardIntact());
}

}  // namespace
