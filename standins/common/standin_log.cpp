#include "standins/common/standin_log.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

constexpr int kEventLineLimit = 2045;
constexpr int kFreeLineLimit = 1023;

void AppendLine(int limit, const char* format, va_list args) {
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA(kStandinLogVariable, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;

  char line[kEventLineLimit + 2];
  // _vsnprintf leaves the buffer unterminated when the text does not fit.
  int length = _vsnprintf(line, limit, format, args);
  if (length < 0 || length > limit) length = limit;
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

void AppendFormatted(int limit, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendLine(limit, format, args);
  va_end(args);
}

}  // namespace

void AppendStandinLog(const char* program, const char* event, const char* detail) {
  AppendFormatted(kEventLineLimit, "%s\t%s\t%lu\t%s", program, event, GetCurrentProcessId(),
                  detail);
}

void LogLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendLine(kFreeLineLimit, format, args);
  va_end(args);
}
