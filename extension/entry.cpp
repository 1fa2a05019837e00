// Entry routine of VlInst.dll.
#include <windows.h>

#include "extension/extension_state.h"

namespace extension {
HMODULE module = nullptr;
UINT installerMessage = 0;
}  // namespace extension

// Does the same for every reason: registering the same name again yields the
// same id, so thread notifications leave both values as they were.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
  extension::module = instance;
  extension::installerMessage = RegisterWindowMessageA(extension::kInstallerMessageName);
  return TRUE;
}
