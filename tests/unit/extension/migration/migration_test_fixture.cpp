#include "tests/unit/extension/migration/migration_test_fixture.h"

#include <shlobj.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "tests/support/process_tools.h"

namespace migration_tests {

using test_support::RegDword;
using test_support::RegText;
using test_support::RegTree;

const char kUserSettings[] = "Software\\Zorvane Software\\Velandrisca";
const char kOldUserSettings[] = "Software\\Zorvane Software\\Velandrisca 1.1";
const char kMachineSettings[] = "Software\\Zorvane Software\\Velandrisca";
const char kOldMachineSettings[] = "Software\\Zorvane Software\\Velandrisca 1.1";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca";
const char kOldUninstall[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca 1.1";
const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kOldInstallShieldCommand[] =
    "C:\\WINDOWS\\IsUninst.exe -f\"C:\\Program Files\\Velandrisca\\Uninst.isu\"";

const char* const kOldGroupEntries[] = {
    "Utilities\\Album manager.lnk", "Utilities\\Search.lnk",
    "Utilities\\Zoom.lnk",          "Utilities\\Quick access in Taskbar.lnk",
    "Velandrisca 1.1.lnk",          "Velandrisca Help.lnk",
    "Velandrisca ReadMe.lnk",       "Velandrisca ReadMe (html).lnk",
    "Velandrisca Web site.url",     "Velandrisca Order info.lnk",
    "Velandrisca 1.1 License.lnk"};
const size_t kOldGroupEntryCount = std::size(kOldGroupEntries);

namespace {

constexpr char kRecordVariable[] = "ZORVANE_STANDIN_RECORD";
constexpr char kUserShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

std::string ProgramName() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path);
  return name.substr(name.find_last_of('\\') + 1);
}

// Every byte of a value, in hex.
std::string Hex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += ' ';
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

void DescribeTree(std::ostringstream& out, const char* rootName, HKEY root,
                  const std::string& path) {
  RegTree tree;
  if (!test_support::ReadRegTree(root, path, &tree)) {
    out << rootName << "\\" << path << ": (none)\n";
    return;
  }
  for (const auto& [key, values] : tree) {
    out << rootName << "\\" << path << (key.empty() ? "" : "\\") << key << "\n";
    for (const auto& [name, value] : values) {
      // Every byte, whatever the type: two states compare equal only when
      // their values have the same type, size and bytes (a difference past a
      // zero inside a string, or far into a long value, shows).
      out << "  \"" << name << "\" type " << value.type << ", " << value.data.size()
          << " bytes";
      if (value.type == REG_SZ) out << " \"" << std::string(value.data.c_str()) << "\"";
      out << ":" << Hex(value.data) << "\n";
    }
  }
}

void ListFolder(std::ostringstream& out, const std::string& folder, const std::string& shown) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    out << shown << ": (none)\n";
    return;
  }
  std::vector<std::string> names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  out << shown << ":\n";
  for (const std::string& name : names) {
    DWORD attributes = GetFileAttributesA((folder + "\\" + name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      ListFolder(out, folder + "\\" + name, shown + "\\" + name);
    else
      out << "  " << name << "\n";
  }
}

bool MakeFolders(const std::string& path) {
  return SHCreateDirectoryExA(nullptr, path.c_str(), nullptr) == ERROR_SUCCESS ||
         test_support::FolderExists(path);
}

}  // namespace

bool RunsAsNtFamily() {
  std::string name = ProgramName();
  return name.find("_9x.") == std::string::npos;
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, 0, path))) return std::string();
  return path;
}

void MigrationTest::SetUp() {
  registry_ = std::make_unique<test_support::RegistryFixture>(
      std::initializer_list<test_support::RegistryPlace>{
          {HKEY_LOCAL_MACHINE, kOldUninstall},
          {HKEY_LOCAL_MACHINE, kUninstall},
          {HKEY_CURRENT_USER, "Software\\Zorvane Software"},
          {HKEY_LOCAL_MACHINE, "Software\\Zorvane Software"}});
  HKEY run;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
    RegDeleteValueA(run, "MirvoRun");
    RegCloseKey(run);
  }
  RemoveShortcuts();

  install_ = std::make_unique<test_support::TempFolder>();
  scratch_ = std::make_unique<test_support::TempFolder>();
  SetEnvironmentVariableA(kRecordVariable, scratch_->Join("zorvane.record").c_str());

  extension_ = LoadLibraryA(test_support::BuildPath("dist/VlInst.dll").c_str());
  ASSERT_NE(extension_, nullptr);
  migrate_ = reinterpret_cast<ExtensionCall>(
      GetProcAddress(extension_, "_ModifyVelandriscaRegistry@12"));
  ASSERT_NE(migrate_, nullptr);
}

void MigrationTest::TearDown() {
  if (extension_ != nullptr) FreeLibrary(extension_);
  SetEnvironmentVariableA(kRecordVariable, nullptr);
  RemoveShortcuts();
  HKEY run;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
    RegDeleteValueA(run, "MirvoRun");
    RegCloseKey(run);
  }
  registry_.reset();
  scratch_.reset();
  install_.reset();
}

void MigrationTest::ResetProductState() {
  registry_->Wipe();
  HKEY run;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
    RegDeleteValueA(run, "MirvoRun");
    RegCloseKey(run);
  }
  RemoveShortcuts();
  DeleteFileA(scratch_->Join("zorvane.record").c_str());
}

void MigrationTest::RemoveShortcuts() const {
  for (int csidl : {2, 23}) {
    std::string programs = ShellFolder(csidl);
    if (!programs.empty()) test_support::RemoveFolderTree(programs + "\\Velandrisca 1.1");
  }
  for (int csidl : {16, 25}) {
    std::string desktop = ShellFolder(csidl);
    if (!desktop.empty()) DeleteFileA((desktop + "\\Velandrisca 1.1.lnk").c_str());
  }
}

void MigrationTest::SetUpGroup(const std::string& programsFolder, bool withForeignEntries) {
  const std::string group = programsFolder + "\\Velandrisca 1.1";
  ASSERT_TRUE(MakeFolders(group + "\\Utilities"));
  for (size_t i = 0; i < kOldGroupEntryCount; ++i)
    ASSERT_TRUE(test_support::WriteFileBytes(group + "\\" + kOldGroupEntries[i], "shortcut"));
  if (withForeignEntries) {
    ASSERT_TRUE(test_support::WriteFileBytes(group + "\\Other tool.lnk", "foreign"));
    ASSERT_TRUE(test_support::WriteFileBytes(group + "\\Utilities\\Foreign.lnk", "foreign"));
  }
}

void MigrationTest::SetUpOldInstallation() {
  // Subkey names among siblings get strictly shorter in sorted order (General,
  // View): Wine's 9x-family RegDeleteKeyA fails on siblings otherwise.
  ASSERT_TRUE(test_support::WriteRegTree(
      HKEY_LOCAL_MACHINE, kOldUninstall,
      RegTree{{"", {{"DisplayName", RegText("Velandrisca 1.1")},
                    {"UninstallString", RegText("C:\\WINDOWS\\IsUninst.exe -f\"old.isu\"")}}}}));
  ASSERT_TRUE(test_support::WriteRegTree(
      HKEY_LOCAL_MACHINE, kUninstall,
      RegTree{{"", {{"DisplayName", RegText("Velandrisca 1.4")},
                    {"UninstallString", RegText(kOldInstallShieldCommand)}}}}));
  ASSERT_TRUE(test_support::WriteRegTree(
      HKEY_CURRENT_USER, kOldUserSettings,
      RegTree{{"", {{"Version", RegText("1.1")}, {"Shared", RegText("from 1.1")}}},
              {"General",
               {{"Path", RegText("C:\\Old\\")},
                {"Language", RegText("de")},
                {"SpecialNotify", RegDword(1)}}},
              {"View", {{"Zoom", RegDword(3)}}}}));
  ASSERT_TRUE(test_support::WriteRegTree(
      HKEY_CURRENT_USER, kUserSettings,
      RegTree{{"", {{"Shared", RegText("from 1.4")}, {"OnlyNew", RegText("kept")}}},
              {"General",
               {{"Path", RegText("C:\\Stale\\")},
                {"Theme", RegText("blue")},
                {"SpecialNotify", RegDword(7)}}}}));
  ASSERT_TRUE(test_support::WriteRegTree(
      HKEY_LOCAL_MACHINE, kOldMachineSettings,
      RegTree{{"", {{"Installed", RegDword(1)}}}, {"General", {{"Shared", RegDword(1)}}}}));
  RegTree machine{{"", {{"InstallCount", RegDword(2)}}}};
  for (const char* version : {"1.0", "1.1", "1.10", "1.5", "1.40", "1.4", "1", "10.1", "2.0"})
    machine[version]["Version"] = RegText(version);
  machine["1.2\\Plugins"]["Enabled"] = RegDword(1);  // a version key with a subkey
  ASSERT_TRUE(test_support::WriteRegTree(HKEY_LOCAL_MACHINE, kMachineSettings, machine));
  ASSERT_TRUE(test_support::RegSetString(HKEY_CURRENT_USER, kRun, "MirvoRun", "C:\\Old\\x.exe"));

  SetUpGroup(OwnPrograms(), true);
  SetUpGroup(OtherPrograms(), false);
  ASSERT_TRUE(test_support::WriteFileBytes(OwnDesktop() + "\\Velandrisca 1.1.lnk", "desktop"));
  ASSERT_TRUE(test_support::WriteFileBytes(OtherDesktop() + "\\Velandrisca 1.1.lnk", "desktop"));

  ASSERT_TRUE(CopyFileA(test_support::BuildPath("standins/zorvane/Zorvane.dll").c_str(),
                        install_->Join("Zorvane.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(test_support::BuildPath("standins/zorvane/VlUnInst.dll").c_str(),
                        install_->Join("VlUnInst.dll").c_str(), FALSE));
  ASSERT_TRUE(MakeFolders(install_->Join("Data")));
  const std::string data = install_->Join("Data\\Mirvo.fld");
  SetFileAttributesA(data.c_str(), FILE_ATTRIBUTE_NORMAL);  // when set up once before
  ASSERT_TRUE(test_support::WriteFileBytes(data, "album data"));
  const DWORD hidden = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesA(data.c_str(), hidden));
  ASSERT_EQ(GetFileAttributesA(data.c_str()) & hidden, hidden) << "the file system keeps them";
}

int MigrationTest::Migrate(const char* folder) {
  std::vector<char> text;
  if (folder != nullptr) text.assign(folder, folder + strlen(folder) + 1);
  int value = 0x0badf00d;
  int result = migrate_(reinterpret_cast<HWND>(0x1234), &value,
                        folder != nullptr ? text.data() : nullptr);
  EXPECT_EQ(value, 0x0badf00d) << "nothing is written back through the integer";
  if (folder != nullptr) EXPECT_STREQ(text.data(), folder) << "nor into the text";
  return result;
}

std::string MigrationTest::ProductState() const {
  std::ostringstream out;
  DescribeTree(out, "HKLM", HKEY_LOCAL_MACHINE, kOldUninstall);
  DescribeTree(out, "HKLM", HKEY_LOCAL_MACHINE, kUninstall);
  DescribeTree(out, "HKCU", HKEY_CURRENT_USER, "Software\\Zorvane Software");
  DescribeTree(out, "HKLM", HKEY_LOCAL_MACHINE, "Software\\Zorvane Software");
  DWORD type = 0;
  std::string run;
  if (test_support::RegReadValue(HKEY_CURRENT_USER, kRun, "MirvoRun", &type, &run))
    out << "MirvoRun type " << type << " = \"" << std::string(run.c_str()) << "\" ("
        << run.size() << " bytes):" << Hex(run) << "\n";
  else
    out << "MirvoRun: (none)\n";
  ListFolder(out, OwnPrograms() + "\\Velandrisca 1.1", "own group");
  ListFolder(out, OtherPrograms() + "\\Velandrisca 1.1", "other group");
  out << "own desktop shortcut: "
      << test_support::FileExists(OwnDesktop() + "\\Velandrisca 1.1.lnk") << "\n";
  out << "other desktop shortcut: "
      << test_support::FileExists(OtherDesktop() + "\\Velandrisca 1.1.lnk") << "\n";
  out << "data file attributes: 0x" << std::hex
      << GetFileAttributesA(install_->Join("Data\\Mirvo.fld").c_str()) << "\n";
  return out.str();
}

std::string MigrationTest::Record() const {
  std::string bytes;
  if (!test_support::ReadFileBytes(scratch_->Join("zorvane.record"), &bytes)) return std::string();
  return bytes;
}

ShellFolderRedirect::ShellFolderRedirect(int csidl, const std::string& path) {
  switch (csidl) {
    case 2: root_ = HKEY_CURRENT_USER; name_ = "Programs"; break;
    case 16: root_ = HKEY_CURRENT_USER; name_ = "Desktop"; break;
    case 23: root_ = HKEY_LOCAL_MACHINE; name_ = "Common Programs"; break;
    default: root_ = HKEY_LOCAL_MACHINE; name_ = "Common Desktop"; break;
  }
  std::string old;
  had_ = test_support::RegReadValue(root_, kUserShellFolders, name_, &type_, &old_);
  test_support::RegSetString(root_, kUserShellFolders, name_, path, REG_EXPAND_SZ);
}

ShellFolderRedirect::~ShellFolderRedirect() {
  if (had_)
    test_support::RegSetBinary(root_, kUserShellFolders, name_, old_.data(),
                               static_cast<DWORD>(old_.size()), type_);
  else {
    HKEY key;
    if (RegOpenKeyExA(root_, kUserShellFolders, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      RegDeleteValueA(key, name_);
      RegCloseKey(key);
    }
  }
}

}  // namespace migration_tests
