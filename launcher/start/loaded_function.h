#pragma once
// Functions that only some versions of Windows have, looked up at run time in
// a library the process has already loaded (kernel32, user32): importing them
// would keep the launcher from starting where they are absent.
#include <windows.h>

// The function `name` of the loaded module `module` as a Fn, or nullptr when
// the module is not loaded or lacks it.
template <typename Fn>
Fn LoadedFunction(const char* module, const char* name) {
  HMODULE loaded = GetModuleHandleA(module);
  if (loaded == nullptr) return nullptr;
  return reinterpret_cast<Fn>(GetProcAddress(loaded, name));
}
