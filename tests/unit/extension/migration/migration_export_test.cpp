// _ModifyVelandriscaRegistry@12 through the built VlInst.dll, on a whole
// 1.1 installation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/case_name.h"
#include "tests/unit/extension/migration/migration_test_fixture.h"
#include <shlobj.h>

#include "tests/support/handle_count.h"
#include "tests/support/process_tools.h"

namespace migration_tests {
namespace {

using test_support::KeysOf;
using test_support::RegDword;
using test_support::RegText;
using test_support::RegTree;

RegTree ReadTree(HKEY root, const char* path) {
  RegTree tree;
  test_support::ReadRegTree(root, path, &tree);
  return tree;
}

class Migration : public MigrationTest {
 protected:
  // Everything a complete upgrade leaves behind.
  void ExpectUpgraded() {
    const std::string folder = FolderWithBackslash();
    EXPECT_FALSE(test_support::RegKeyExists(HKEY_LOCAL_MACHINE, kOldUninstall));

    EXPECT_FALSE(test_support::RegKeyExists(HKEY_CURRENT_USER, kOldUserSettings));
    EXPECT_EQ(ReadTree(HKEY_CURRENT_USER, kUserSettings),
              (RegTree{{"",
                        {{"Version", RegText("1.1")},
                         {"Shared", RegText("from 1.1")},
                         {"OnlyNew", RegText("kept")}}},
                       {"General",
                        {{"Path", RegText(folder)},
                         {"Language", RegText("de")},
                         {"Theme", RegText("blue")}}},
                       {"View", {{"Zoom", RegDword(3)}}}}))
        << "1.1 merged in with its values winning, Path stored, SpecialNotify gone";

    EXPECT_FALSE(test_support::RegKeyExists(HKEY_LOCAL_MACHINE, kOldMachineSettings));
    std::set<std::string> kept{"", "1.4", "1", "10.1", "2.0"};
    // A plain delete keeps a key with subkeys on the NT family only.
    if (RunsAsNtFamily()) kept.insert({"1.2", "1.2\\Plugins"});
    RegTree machine = ReadTree(HKEY_LOCAL_MACHINE, kMachineSettings);
    EXPECT_EQ(KeysOf(machine), kept);
    EXPECT_EQ(machine[""], (test_support::RegKeyValues{{"InstallCount", RegDword(2)}}));

    const std::string group = OwnPrograms() + "\\Velandrisca 1.1";
    for (size_t i = 0; i < kOldGroupEntryCount; ++i)
      EXPECT_FALSE(test_support::FileExists(group + "\\" + kOldGroupEntries[i]))
          << kOldGroupEntries[i];
    EXPECT_TRUE(test_support::FileExists(group + "\\Other tool.lnk"));
    EXPECT_TRUE(test_support::FileExists(group + "\\Utilities\\Foreign.lnk"));
    EXPECT_FALSE(test_support::FileExists(OwnDesktop() + "\\Velandrisca 1.1.lnk"));
    // The other family's folders are not this family's to clean.
    const std::string otherGroup = OtherPrograms() + "\\Velandrisca 1.1";
    for (size_t i = 0; i < kOldGroupEntryCount; ++i)
      EXPECT_TRUE(test_support::FileExists(otherGroup + "\\" + kOldGroupEntries[i]))
          << kOldGroupEntries[i];
    EXPECT_TRUE(test_support::FileExists(OtherDesktop() + "\\Velandrisca 1.1.lnk"));

    EXPECT_EQ(GetFileAttributesA(install_->Join("Data\\Mirvo.fld").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(Record(), "argument=2 cursor=wait folder=" + folder + "\r\n");
    DWORD type = 0;
    std::string run;
    ASSERT_TRUE(test_support::RegReadValue(HKEY_CURRENT_USER, kRun, "MirvoRun", &type, &run));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(run, "\"" + folder + "MirvoRun.exe\"" + std::string(1, '\0'));
    std::string command;
    ASSERT_TRUE(
        test_support::RegReadValue(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString", &type,
                                   &command));
    EXPECT_EQ(command, std::string(kOldInstallShieldCommand) + " -c\"" + folder +
                           "VlUnInst.dll\"" + std::string(1, '\0'));
  }
};

TEST_F(Migration, CompleteUpgradeFromVersion11) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  ExpectUpgraded();
  EXPECT_EQ(GetModuleHandleA("Zorvane.dll"), nullptr) << "the library is unloaded again";
}

TEST_F(Migration, FolderWithAndWithoutBackslashGiveTheSameResult) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Migrate(FolderWithBackslash().c_str()), 0);
  ExpectUpgraded();
  const std::string withBackslash = ProductState();
  const std::string withBackslashRecord = Record();

  ResetProductState();
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  EXPECT_EQ(ProductState(), withBackslash);
  EXPECT_EQ(Record(), withBackslashRecord);
}

TEST_F(Migration, SecondRunChangesNothingFurther) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  const std::string first = ProductState();
  const std::string record = Record();

  const int handles = test_support::OpenHandleCount();
  ASSERT_GT(handles, 0) << "the process's handles cannot be counted here";
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  EXPECT_EQ(test_support::OpenHandleCount(), handles) << "every key and library is released";
  EXPECT_EQ(ProductState(), first);
  EXPECT_EQ(Record(), record + record) << "the file types are registered again, the same way";
}

TEST_F(Migration, NullOrEmptyFolderReturnsMinusOneAndTouchesNothing) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  const std::string before = ProductState();
  EXPECT_EQ(Migrate(nullptr), -1);
  EXPECT_EQ(Migrate(""), -1);
  EXPECT_EQ(ProductState(), before);
  EXPECT_EQ(Record(), "");
}

// workingFolder holds 259 characters and the terminator: a folder that does
// not fit with its backslash is refused like a missing one, before any step.
TEST_F(Migration, FolderTooLongForTheWorkingBufferIsRefusedUntouched) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  const std::string before = ProductState();
  const std::string tooLong = "C:\\" + std::string(256, 'f');  // 259 without the backslash
  EXPECT_EQ(Migrate(tooLong.c_str()), -1);
  EXPECT_EQ(Migrate((tooLong + "\\").c_str()), -1) << "260 with it";
  EXPECT_EQ(ProductState(), before);

  const std::string longest = "C:\\" + std::string(255, 'f');  // 258: fits with the backslash
  EXPECT_EQ(Migrate(longest.c_str()), 0);
  EXPECT_EQ(test_support::RegReadString(HKEY_CURRENT_USER,
                                        std::string(kUserSettings) + "\\General", "Path"),
            longest + "\\");
}

struct Row {
  const char* name;
  std::string library;  // "" = no Zorvane.dll at all
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const Row kMissingLibraryRows[] = {
    {"no Zorvane.dll", ""},
    {"Zorvane.dll without the decorated export",
     test_support::BuildPath("tests/unit/extension/migration/without_export/Zorvane.dll")},
};

class MigrationWithoutTheLibrary : public Migration, public testing::WithParamInterface<Row> {};

TEST_P(MigrationWithoutTheLibrary, MissingLibraryOrExportStillRestoresTheCursorAndRunsEveryOtherStep) {
  const Row& row = GetParam();
  SCOPED_TRACE(row.name);
  ResetProductState();
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  DeleteFileA(install_->Join("Zorvane.dll").c_str());
  if (!row.library.empty())
    ASSERT_TRUE(CopyFileA(row.library.c_str(), install_->Join("Zorvane.dll").c_str(), FALSE));

  HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
  SetCursor(cross);
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  EXPECT_EQ(GetCursor(), cross);
  EXPECT_EQ(Record(), "");
  EXPECT_EQ(GetModuleHandleA("Zorvane.dll"), nullptr);
  EXPECT_EQ(test_support::RegReadString(HKEY_CURRENT_USER,
                                        std::string(kUserSettings) + "\\General", "Path"),
            FolderWithBackslash());
  EXPECT_EQ(test_support::RegReadString(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString"),
            std::string(kOldInstallShieldCommand) + " -c\"" + FolderWithBackslash() +
                "VlUnInst.dll\"");
  EXPECT_FALSE(test_support::FileExists(OwnDesktop() + "\\Velandrisca 1.1.lnk"));
}

INSTANTIATE_TEST_SUITE_P(Rows, MigrationWithoutTheLibrary, testing::ValuesIn(kMissingLibraryRows),
                         test_support::CaseName());

TEST_F(Migration, CursorIsTheHourglassDuringRegistrationAndRestoredAfter) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
  SetCursor(cross);
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  EXPECT_EQ(GetCursor(), cross);
  EXPECT_EQ(Record(), "argument=2 cursor=wait folder=" + FolderWithBackslash() + "\r\n");
}

TEST_F(Migration, WithoutTheUninstallExtensionTheCommandIsLeftAlone) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(DeleteFileA(install_->Join("VlUnInst.dll").c_str()));
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  EXPECT_EQ(test_support::RegReadString(HKEY_LOCAL_MACHINE, kUninstall, "UninstallString"),
            kOldInstallShieldCommand);
}

TEST_F(Migration, GroupWithOnlyItsOwnEntriesIsRemovedWhole) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  const std::string group = OwnPrograms() + "\\Velandrisca 1.1";
  ASSERT_TRUE(DeleteFileA((group + "\\Other tool.lnk").c_str()));
  ASSERT_TRUE(DeleteFileA((group + "\\Utilities\\Foreign.lnk").c_str()));
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  EXPECT_FALSE(test_support::FolderExists(group));
  EXPECT_TRUE(test_support::FolderExists(OtherPrograms() + "\\Velandrisca 1.1"));
}

TEST_F(Migration, StartMenuThatCannotBeLocatedStillLetsTheDesktopShortcutGo) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  const std::string group = OwnPrograms() + "\\Velandrisca 1.1";
  {
    ShellFolderRedirect nowhere(RunsAsNtFamily() ? 23 : 2, "C:\\no such folder\\Programs");
    EXPECT_EQ(Migrate(Folder().c_str()), 0);
  }
  EXPECT_FALSE(test_support::FileExists(OwnDesktop() + "\\Velandrisca 1.1.lnk"));
  EXPECT_TRUE(test_support::FileExists(group + "\\Velandrisca 1.1.lnk")) << "not located, not touched";
}

// A Start-menu folder so long that the group's path would not fit in 260
// bytes: the group is skipped, not cut short, and the desktop still cleaned.
TEST_F(Migration, StartMenuTooLongForTheGroupPathIsSkipped) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  std::string deep = scratch_->Path();
  while (deep.size() < 250) deep += "\\" + std::string(std::min<size_t>(40, 250 - deep.size()), 'p');
  ASSERT_EQ(SHCreateDirectoryExA(nullptr, deep.c_str(), nullptr), ERROR_SUCCESS);
  {
    ShellFolderRedirect longFolder(RunsAsNtFamily() ? 23 : 2, deep);
    ASSERT_EQ(ShellFolder(RunsAsNtFamily() ? 23 : 2), deep);
    EXPECT_EQ(Migrate(Folder().c_str()), 0);
  }
  EXPECT_FALSE(test_support::FileExists(OwnDesktop() + "\\Velandrisca 1.1.lnk"));
}

TEST_F(Migration, WithoutOldSettingsTheSettingsKeyOnlyGetsThePath) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  test_support::RegDeleteTreeAll(HKEY_CURRENT_USER, kOldUserSettings);
  EXPECT_EQ(Migrate(Folder().c_str()), 0);
  EXPECT_EQ(ReadTree(HKEY_CURRENT_USER, kUserSettings),
            (RegTree{{"", {{"Shared", RegText("from 1.4")}, {"OnlyNew", RegText("kept")}}},
                     {"General",
                      {{"Path", RegText(FolderWithBackslash())}, {"Theme", RegText("blue")}}}}));
}

}  // namespace
}  // namespace migration_tests
