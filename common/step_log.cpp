#include "common/step_log.h"

#include <stdarg.h>

#include "common/bounded_text.h"
#include "common/owned_handle.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr size_t kLineEndLength = sizeof kLineEnd - 1;

// Room for the text: the line end always fits after it.
constexpr size_t kTextRoom = kLogLineSize - kLineEndLength;

// A line break (\r\n, or a lone \r or \n) becomes one space.
void FlattenLineBreaks(char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in) {
    if (*in == '\r' || *in == '\n') {
      if (*in == '\r' && in[1] == '\n') ++in;
      *out++ = ' ';
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
}

class AppendHandle {
 public:
  explicit AppendHandle(const char* path)
      : handle_(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

  bool IsOpen() const { return handle_.Valid(); }
  // At the end as it is now: another writer may have appended since. (The
  // 9x family has no append-only access, so the end is sought.) A write that
  // fails part-way (a full disk) is cut back to where the line began, so no
  // torn line stays for the next line to run on from.
  bool Append(const char* bytes, DWORD count) const {
    LONG endHigh = 0;
    const DWORD endLow = SetFilePointer(handle_.Get(), 0, &endHigh, FILE_END);
    if (endLow == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
    DWORD written = 0;
    if (WriteFile(handle_.Get(), bytes, count, &written, nullptr) && written == count) return true;
    LONG high = endHigh;
    if (SetFilePointer(handle_.Get(), static_cast<LONG>(endLow), &high, FILE_BEGIN) !=
            INVALID_SET_FILE_POINTER ||
        GetLastError() == NO_ERROR) {
      SetEndOfFile(handle_.Get());
    }
    return false;
  }

 private:
  OwnedHandle handle_;
};

}  // namespace

void FormatLogLine(const SYSTEMTIME& time, const char* step, const char* text,
                   char (&line)[kLogLineSize]) {
  // A cut line is still a line: the format fills what fits, then ends it.
  BoundedFormat(line, kTextRoom, "%04u-%02u-%02u %02u:%02u:%02u %s: %s", time.wYear, time.wMonth,
                time.wDay, time.wHour, time.wMinute, time.wSecond, step, text);
  FlattenLineBreaks(line);
  BoundedAppend(line, kLineEnd);
}

bool StepLog::Open(const char* path) {
  path_[0] = '\0';
  if (path[0] == '\0') return true;
  const DWORD length = GetFullPathNameA(path, MAX_PATH, path_, nullptr);
  if (length == 0 || length >= MAX_PATH) {
    path_[0] = '\0';
    return false;
  }
  AppendHandle file(path_);
  return file.IsOpen();
}

bool StepLog::Write(const char* step, const char* text) const {
  if (path_[0] == '\0') return true;
  SYSTEMTIME now;
  GetLocalTime(&now);
  char line[kLogLineSize];
  FormatLogLine(now, step, text, line);
  AppendHandle file(path_);
  return file.IsOpen() && file.Append(line, static_cast<DWORD>(lstrlenA(line)));
}

bool StepLog::WriteFormat(const char* step, const char* format, ...) const {
  if (path_[0] == '\0') return true;
  char text[kLogLineSize];
  va_list args;
  va_start(args, format);
  BoundedFormatList(text, sizeof text, format, args);
  va_end(args);
  return Write(step, text);
}
