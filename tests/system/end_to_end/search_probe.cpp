// Loads comctl32 by name, as the system's own libraries load what they need,
// with the launcher's library search restriction ("restricted") or without.
// Exit code 0 when a comctl32 was loaded.
#include <windows.h>

#include "launcher/start/library_search.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (lstrcmpA(commandLine, "restricted") == 0) RestrictLibrarySearch();
  return LoadLibraryA("comctl32.dll") != nullptr ? 0 : 1;
}
