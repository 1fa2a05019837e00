#include "extension/migration/settings.h"

#include <string.h>

#include "extension/registry/registry_tree.h"

void MoveOldUserSettings() {
  MoveRegistryTree(HKEY_CURRENT_USER, kOldUserSettingsKey, HKEY_CURRENT_USER, kUserSettingsKey);
}

LONG StoreInstallPath(const char* folder) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kGeneralSettingsKey, 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                 static_cast<DWORD>(strlen(folder)) + 1);
  RegDeleteValueA(key, "SpecialNotify");
  return RegCloseKey(key);
}
