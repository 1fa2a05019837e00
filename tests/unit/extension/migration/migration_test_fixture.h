#pragma once
// An installation of 1.4 over 1.1 as the migration finds it: the product's
// registry places, the Start-menu group and desktop shortcut of 1.1 in the
// family's folders (and decoys in the other family's), and an installation
// folder with Zorvane.dll, VlUnInst.dll and Data\Mirvo.fld. Everything is
// wiped when the fixture starts and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/registry_fixture.h"
#include "tests/support/registry_snapshot.h"
#include "tests/support/temp_folder.h"

namespace migration_tests {

extern const char kUserSettings[];
extern const char kOldUserSettings[];
extern const char kMachineSettings[];
extern const char kOldMachineSettings[];
extern const char kUninstall[];
extern const char kOldUninstall[];
extern const char kRun[];
extern const char kOldInstallShieldCommand[];

// The 1.1 group's entries, as 1.1 created them.
extern const char* const kOldGroupEntries[];
extern const size_t kOldGroupEntryCount;

bool RunsAsNtFamily();
std::string ShellFolder(int csidl);

typedef int(__stdcall* ExtensionCall)(HWND, int*, char*);

class MigrationTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registry, shortcuts and installation folder of a 1.1 installation.
  void SetUpOldInstallation();
  // Wipes what the migration touches (registry places, shortcuts, record)
  // but keeps the installation folder.
  void ResetProductState();
  void SetUpGroup(const std::string& programsFolder, bool withForeignEntries);

  // Calls _ModifyVelandriscaRegistry@12 of dist/VlInst.dll.
  int Migrate(const char* folder);

  // The installation folder, without and with its trailing backslash.
  std::string Folder() const { return install_->Path(); }
  std::string FolderWithBackslash() const { return install_->Path() + "\\"; }

  // The family's Start-menu "Programs" and desktop folders, and the other's.
  std::string OwnPrograms() const { return ShellFolder(RunsAsNtFamily() ? 23 : 2); }
  std::string OwnDesktop() const { return ShellFolder(RunsAsNtFamily() ? 25 : 16); }
  std::string OtherPrograms() const { return ShellFolder(RunsAsNtFamily() ? 2 : 23); }
  std::string OtherDesktop() const { return ShellFolder(RunsAsNtFamily() ? 16 : 25); }

  // Everything the migration may touch, as text, for comparing whole outcomes.
  std::string ProductState() const;
  // The Zorvane.dll stand-in's record ("" when it was never called).
  std::string Record() const;

  std::unique_ptr<test_support::TempFolder> install_;
  std::unique_ptr<test_support::TempFolder> scratch_;

 private:
  void RemoveShortcuts() const;

  std::unique_ptr<test_support::RegistryFixture> registry_;
  HMODULE extension_ = nullptr;
  ExtensionCall migrate_ = nullptr;
};

// Points a shell folder somewhere else for as long as it lives
// (HKCU or HKLM ...\Explorer\User Shell Folders), then puts it back.
class ShellFolderRedirect {
 public:
  ShellFolderRedirect(int csidl, const std::string& path);
  ~ShellFolderRedirect();
  ShellFolderRedirect(const ShellFolderRedirect&) = delete;
  ShellFolderRedirect& operator=(const ShellFolderRedirect&) = delete;

 private:
  HKEY root_;
  const char* name_;
  DWORD type_ = 0;
  std::string old_;
  bool had_ = false;
};

}  // namespace migration_tests
