// A Zorvane.dll without the decorated registration export: its only export,
// a plain C function, has the undecorated name, which a lookup of
// "_zvxRegisterFileTypes@8" must not find. If it is ever called it writes a record line all the same.
#include <windows.h>

#include <stdio.h>

extern "C" int zvxRegisterFileTypes(int argument, const char* folder) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("ZORVANE_STANDIN_RECORD", path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 0;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char line[64];
  int length = _snprintf(line, sizeof line - 1, "undecorated export called with %d\r\n", argument);
  DWORD written = 0;
  if (length > 0) WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
  (void)folder;
  return 0;
}
