#include "standins/setup_engine/standin_log.h"

#include <stdarg.h>
#include <stdio.h>

void LogLine(const char* format, ...) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("MIRVO_STANDIN_LOG", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;

  char line[1026];
  va_list args;
  va_start(args, format);
  // _vsnprintf leaves the buffer unterminated when the text does not fit.
  int length = _vsnprintf(line, 1023, format, args);
  va_end(args);
  if (length < 0 || length > 1023) length = 1023;
  line[length++] = '\r';
  line[length++] = '\n';

  // The application's stand-ins write to the same file: the same lock keeps
  // whole lines apart.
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
