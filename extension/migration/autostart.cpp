#include "extension/migration/autostart.h"

#include <windows.h>

#include <string.h>

void SetRunnerAutostart(const char* command) {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kRunKey, &key) != ERROR_SUCCESS &&
      RegCreateKeyA(HKEY_CURRENT_USER, kRunKey, &key) != ERROR_SUCCESS)
    return;
  RegSetValueExA(key, kRunnerAutostartValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                 static_cast<DWORD>(strlen(command)) + 1);
  RegCloseKey(key);
}
