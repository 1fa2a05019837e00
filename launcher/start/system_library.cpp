#include "launcher/start/system_library.h"

#include "common/bounded_text.h"

SystemLibrary SystemLibrary::Loaded(const char* file) {
  return SystemLibrary(GetModuleHandleA(file), false);
}

SystemLibrary SystemLibrary::FromSystemFolder(const char* file) {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, sizeof path);
  if (length == 0 || length >= sizeof path) return SystemLibrary(nullptr, false);
  if (!BoundedAppend(path, "\\") || !BoundedAppend(path, file)) return SystemLibrary(nullptr, false);
  return SystemLibrary(LoadLibraryA(path), true);
}
