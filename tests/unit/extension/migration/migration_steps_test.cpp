// The migration's steps on their own: the uninstall command's edge cases, path
// composition, and the old-version key names.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <string.h>

#include <string>

#include "extension/migration/machine_purge.h"
#include "extension/migration/shortcuts.h"
#include "extension/migration/uninstall.h"
#include "tests/unit/extension/migration/migration_test_fixture.h"

namespace migration_tests {
namespace {

using test_support::RegTree;
using test_support::RegValue;

constexpr char kArgument[] = "\"C:\\Program Files\\Velandrisca\\VlUnInst.dll\"";

std::string CommandOfLength(size_t length) {
  std::string command = "C:\\WINDOWS\\IsUninst.exe -f\"";
  command.resize(length, 'x');
  return command;
}

struct CommandCase {
  const char* name;
  RegValue stored;      // "UninstallString" as it is before
  bool rewritten;
  std::string command;  // the text expected after, without terminator
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const CommandCase& row, std::ostream* out) { *out << row.name; }

std::string Terminated(const std::string& text) { return text + std::string(1, '\0'); }

const CommandCase kCommandCases[] = {
    {"InstallShieldCommandGetsTheExtension",
     {REG_SZ, Terminated("C:\\WINDOWS\\IsUninst.exe -f\"C:\\Program Files\\V\\Uninst.isu\"")},
     true,
     std::string("C:\\WINDOWS\\IsUninst.exe -f\"C:\\Program Files\\V\\Uninst.isu\" -c") + kArgument},
    {"LetterCaseOfTheOldCommandIsKept",
     {REG_SZ, Terminated("c:\\windows\\ISUNINST.EXE -a")},
     true,
     std::string("c:\\windows\\ISUNINST.EXE -a -c") + kArgument},
    {"CommandNamingTheExtensionInAnyCaseIsLeftAlone",
     {REG_SZ, Terminated("C:\\WINDOWS\\IsUninst.exe -c\"C:\\V\\VLUNINST.Dll\"")},
     false,
     "C:\\WINDOWS\\IsUninst.exe -c\"C:\\V\\VLUNINST.Dll\""},
    {"CommandWithoutIsUninstIsLeftAlone",
     {REG_SZ, Terminated("C:\\Program Files\\V\\uninstall.exe /quiet")},
     false,
     "C:\\Program Files\\V\\uninstall.exe /quiet"},
    {"ExpandableStringIsLeftAlone",
     {REG_EXPAND_SZ, Terminated("%windir%\\IsUninst.exe -f\"x.isu\"")},
     false,
     "%windir%\\IsUninst.exe -f\"x.isu\""},
    {"ZeroBytesAreLeftAlone", {REG_SZ, ""}, false, ""},
    {"UnterminatedCommandOf907BytesGetsATerminatorAndTheExtension",
     {REG_SZ, CommandOfLength(907)},
     true,
     CommandOfLength(907) + " -c" + kArgument},
    {"TerminatedCommandOf908BytesIsChained",
     {REG_SZ, Terminated(CommandOfLength(907))},
     true,
     CommandOfLength(907) + " -c" + kArgument},
    {"UnterminatedCommandOf908BytesHasNoRoomAndIsLeftAlone",
     {REG_SZ, CommandOfLength(908)},
     false,
     CommandOfLength(908)},
    {"CommandOf909BytesDoesNotFitAndIsLeftAlone",
     {REG_SZ, Terminated(CommandOfLength(908))},
     false,
     CommandOfLength(908)},
};

class UninstallCommand : public MigrationTest,
                         public ::testing::WithParamInterface<CommandCase> {};

TEST_P(UninstallCommand, IsChainedOnceAndOnlyWhenItCanBeReadWhole) {
  const CommandCase& c = GetParam();
  // Written through the wide API: the 9x family's RegSetValueExA would
  // measure a REG_SZ with strlen and add what the case leaves out.
  ASSERT_TRUE(test_support::WriteRegTree(HKEY_LOCAL_MACHINE, kUninstall,
                                         RegTree{{"", {{"UninstallString", c.stored}}}}));
  DWORD type = 0;
  std::string before;
  ASSERT_TRUE(test_support::RegReadValue(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString", &type,
                                         &before));
  ASSERT_EQ(before.size(), c.stored.data.size()) << "stored as the case says";

  EXPECT_EQ(ChainUninstallExtension(kArgument), c.rewritten ? 1 : 0);
  std::string after;
  ASSERT_TRUE(test_support::RegReadValue(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString", &type,
                                         &after));
  EXPECT_EQ(type, c.stored.type);
  if (c.rewritten)
    EXPECT_EQ(after, Terminated(c.command));
  else
    EXPECT_EQ(after, before) << "left byte for byte as it was";

  EXPECT_EQ(ChainUninstallExtension(kArgument), 0) << "a second run leaves it alone";
}

INSTANTIATE_TEST_SUITE_P(Cases, UninstallCommand, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) {
                           return info.param.name;
                         });

TEST_F(MigrationTest, UninstallCommandMissingChangesNothing) {
  EXPECT_EQ(ChainUninstallExtension(kArgument), 0) << "no uninstall entry";
  EXPECT_FALSE(test_support::RegKeyExists(HKEY_LOCAL_MACHINE, kUninstall));
  ASSERT_TRUE(test_support::RegCreatePath(HKEY_LOCAL_MACHINE, kUninstall));
  EXPECT_EQ(ChainUninstallExtension(kArgument), 0) << "an entry without the command";
  EXPECT_FALSE(test_support::RegValueExists(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString"));
}

struct AppendCase {
  const char* name;
  std::string path;
  const char* component;
  bool appended;
  std::string result;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const AppendCase& row, std::ostream* out) { *out << row.name; }

const std::string k250(250, 'p');

const AppendCase kAppendCases[] = {
    {"EmptyPathStaysEmpty", "", "Velandrisca 1.1", false, ""},
    {"BackslashIsAdded", "C:\\Menu", "Velandrisca 1.1", true, "C:\\Menu\\Velandrisca 1.1"},
    {"EndingBackslashIsKept", "C:\\", "Velandrisca 1.1.lnk", true, "C:\\Velandrisca 1.1.lnk"},
    {"EndingSlashIsKept", "C:/Menu/", "x.lnk", true, "C:/Menu/x.lnk"},
    {"ResultOf259CharactersFits", k250, "12345678", true, k250 + "\\12345678"},
    {"ResultOf260CharactersLeavesThePath", k250, "123456789", false, k250},
};

class AppendPath : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendPath, AppendsWithinTheBuffer) {
  const AppendCase& c = GetParam();
  struct {
    char path[kShellPathSize];
    unsigned char guard[8];
  } buffer;
  memset(&buffer, 0xbd, sizeof buffer);
  memcpy(buffer.path, c.path.c_str(), c.path.size() + 1);
  EXPECT_EQ(AppendPathComponent(buffer.path, c.component), c.appended);
  EXPECT_EQ(std::string(buffer.path), c.result);
  for (unsigned char g : buffer.guard) EXPECT_EQ(g, 0xbd) << "nothing past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendPath, ::testing::ValuesIn(kAppendCases),
                         [](const ::testing::TestParamInfo<AppendCase>& info) {
                           return info.param.name;
                         });

TEST(OldVersionKeys, AreThoseBeginningWithOneDotExceptTheCurrentOne) {
  const struct {
    const char* name;
    bool old;
  } rows[] = {{"1.0", true},  {"1.1", true},   {"1.10", true}, {"1.5", true},  {"1.40", true},
              {"1.", true},   {"1.4 ", true},  {"1.4", false}, {"1", false},   {"10.1", false},
              {"2.0", false}, {"", false},     {"1,4", false}, {"General", false}};
  for (const auto& row : rows) EXPECT_EQ(IsOldVersionKeyName(row.name), row.old) << row.name;
}

// An entry path that would not fit in 260 bytes is skipped: cut short it
// could name some other file. Here the cut name exists and must survive,
// while the entries that fit are deleted.
TEST_F(MigrationTest, GroupEntryPathsThatDoNotFitAreSkippedNotCut) {
  std::string programs = scratch_->Path();
  while (programs.size() < 209) programs += "\\" + std::string(std::min<size_t>(40, 208 - programs.size()), 'q');
  ASSERT_EQ(programs.size(), 209u);
  const std::string group = programs + "\\Velandrisca 1.1";  // 225 characters
  ASSERT_EQ(SHCreateDirectoryExA(nullptr, (group + "\\Utilities").c_str(), nullptr), ERROR_SUCCESS);
  const std::string fits = group + "\\Velandrisca 1.1.lnk";
  const std::string tooLong = group + "\\Utilities\\Quick access in Taskbar.lnk";
  ASSERT_GT(tooLong.size(), 259u);
  const std::string cut = tooLong.substr(0, 259);
  ASSERT_TRUE(test_support::WriteFileBytes(fits, "x"));
  ASSERT_TRUE(test_support::WriteFileBytes(cut, "x"));

  RemoveOldProgramGroup(programs.c_str());
  EXPECT_FALSE(test_support::FileExists(fits));
  EXPECT_TRUE(test_support::FileExists(cut));
}

// With an empty folder path nothing may be composed from it: "\" followed by
// an entry's name would be the root of the current drive.
TEST_F(MigrationTest, EmptyShellPathsDeleteNothing) {
  char current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(scratch_->Path().c_str()));
  const std::string root = scratch_->Path().substr(0, 3);  // for example C:\ .
  const std::string decoy = root + "Velandrisca 1.1.lnk";
  ASSERT_TRUE(test_support::WriteFileBytes(decoy, "decoy"));
  RemoveOldProgramGroup("");
  RemoveOldDesktopShortcut("");
  EXPECT_TRUE(test_support::FileExists(decoy));
  DeleteFileA(decoy.c_str());
  SetCurrentDirectoryA(current);
}

}  // namespace
}  // namespace migration_tests
