#include "standins/mirvo_app/standin_log.h"

#include <stdio.h>
#include <string.h>

void AppendStandinLog(const char* program, const char* event, const char* detail) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(kStandinLogVariable, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;

  char line[2048];
  int length = _snprintf(line, sizeof line - 2, "%s\t%s\t%lu\t%s", program, event,
                         GetCurrentProcessId(), detail);
  if (length < 0 || length > static_cast<int>(sizeof line - 3)) length = sizeof line - 3;
  line[length++] = '\r';
  line[length++] = '\n';

  // Several stand-ins may start at once: one writer at a time, each writing
  // its whole line at the end.
  HANDLE lock = CreateMutexA(nullptr, FALSE, "MirvoStandinLogLock");
  if (lock != nullptr) WaitForSingleObject(lock, 10000);
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
  }
  if (lock != nullptr) {
    ReleaseMutex(lock);
    CloseHandle(lock);
  }
}
