#include "standins/setup_engine/product_install.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "standins/setup_engine/cabinet.h"

namespace {

constexpr char kVersionKey[] = "SOFTWARE\\Zorvane Software\\Velandrisca\\1.4";
constexpr char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";
constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca";

bool SetString(HKEY key, const char* name, const char* value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                        static_cast<DWORD>(lstrlenA(value) + 1)) == ERROR_SUCCESS;
}

// Creates the key and sets up to two string values (null name = default value).
bool WriteKey(const char* path, const char* name1, const char* value1, const char* name2,
              const char* value2) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool written = (value1 == nullptr || SetString(key, name1, value1)) &&
                 (value2 == nullptr || SetString(key, name2, value2));
  RegCloseKey(key);
  return written;
}

}  // namespace

bool CreateFolderPath(const char* folder) {
  char partial[MAX_PATH];
  if (!BoundedCopy(partial, folder)) return false;
  for (char* p = partial; *p != '\0'; ++p) {
    if (*p != '\\' || p == partial) continue;
    *p = '\0';
    CreateDirectoryA(partial, nullptr);
    *p = '\\';
  }
  CreateDirectoryA(partial, nullptr);
  DWORD attributes = GetFileAttributesA(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool InstallProductFiles(const char* source, const char* folder, int* count) {
  *count = 0;
  char cabinet[MAX_PATH];
  if (!BoundedFormat(cabinet, sizeof cabinet, "%s\\data1.cab", source)) return false;
  return CreateFolderPath(folder) && ExtractCabinet(cabinet, folder, count);
}

bool WriteProductKeys(const char* folder) {
  char application[MAX_PATH];
  char windows[MAX_PATH];
  char uninstall[3 * MAX_PATH];
  UINT n = GetWindowsDirectoryA(windows, sizeof windows);
  if (n == 0 || n >= sizeof windows) return false;
  // The InstallShield uninstaller's command; VlInst later chains its own
  // uninstall extension onto it.
  if (!BoundedFormat(application, sizeof application, "%s\\Mirvo.exe", folder) ||
      !BoundedFormat(uninstall, sizeof uninstall, "%s\\IsUninst.exe -f\"%s\\Uninst.isu\"",
                     windows, folder))
    return false;
  return WriteKey(kVersionKey, nullptr, nullptr, nullptr, nullptr) &&
         WriteKey(kAppPathKey, nullptr, application, "Path", folder) &&
         WriteKey(kUninstallKey, "DisplayName", "Velandrisca 1.4", "UninstallString", uninstall);
}
