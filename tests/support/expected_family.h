#pragma once
// Test programs built with NINEX run twice: once under their own name (NT
// family) and once as <name>_9x.exe, for which the prefix reports Windows 98.
#include <windows.h>

#include <string.h>

namespace test_support {

// Whether this program runs under its _9x name.
inline bool NamedForNineX() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return n > 7 && n < MAX_PATH && lstrcmpiA(path + n - 7, "_9x.exe") == 0;
}

// The family as the product decides it: NT when the platform id is 2.
inline bool ReportsNineX() {
  OSVERSIONINFOA info;
  memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  return !GetVersionExA(&info) || info.dwPlatformId != VER_PLATFORM_WIN32_NT;
}

}  // namespace test_support
