// Stand-in for Zorvane.dll, the application's main library: its file-type
// registration only records how it was called, one line per call:
//   argument=<first argument> cursor=<wait|other> folder=<second argument>
// "cursor" tells whether the hourglass was showing during the call. The
// record goes to the file named by the environment variable
// ZORVANE_STANDIN_RECORD, or else to Zorvane.record next to this library.
#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

HMODULE self = nullptr;

bool RecordPath(char (&path)[MAX_PATH]) {
  DWORD n = GetEnvironmentVariableA("ZORVANE_STANDIN_RECORD", path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return true;
  n = GetModuleFileNameA(self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  char* slash = strrchr(path, '\\');
  size_t folder = slash != nullptr ? static_cast<size_t>(slash - path + 1) : 0;
  const char name[] = "Zorvane.record";
  if (folder + sizeof name > MAX_PATH) return false;
  memcpy(path + folder, name, sizeof name);
  return true;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

extern "C" int __stdcall zvxRegisterFileTypes(int argument, const char* folder) {
  char path[MAX_PATH];
  if (!RecordPath(path)) return 0;
  bool wait = GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
  char line[1200];
  int n = _snprintf(line, sizeof line - 1, "argument=%d cursor=%s folder=%s\r\n", argument,
                    wait ? "wait" : "other", folder != nullptr ? folder : "(null)");
  if (n < 0 || n >= static_cast<int>(sizeof line) - 1) n = sizeof line - 1;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(n), &written, nullptr);
  CloseHandle(file);
  return 1;
}
