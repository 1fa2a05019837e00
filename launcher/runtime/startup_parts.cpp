#include "launcher/runtime/startup_parts.h"

#include <windows.h>

namespace launcher_runtime {

namespace {
constexpr size_t kSystemFormatLimit = 1024;
}  // namespace

const char* CommandTail(const char* commandLine) {
  const char* p = commandLine;
  bool quoted = false;
  while (*p != '\0' && (quoted || static_cast<unsigned char>(*p) > ' ')) {
    if (*p == '"') quoted = !quoted;
    ++p;
  }
  while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ') ++p;
  return p;
}

bool ExitHandlers::Add(Handler handler) {
  if (count_ >= kCapacity) return false;
  handlers_[count_++] = handler;
  return true;
}

void ExitHandlers::RunAll() {
  // A handler may register another one; that one runs next.
  while (count_ > 0) {
    Handler handler = handlers_[--count_];
    handler();
  }
}

int FormatBoundedWith(SystemFormat system, char* out, size_t size, const char* format,
                      va_list args) {
  // The system writes at most 1024 bytes, the terminator included.
  char text[kSystemFormatLimit + 1];
  text[kSystemFormatLimit - 1] = '\0';
  text[kSystemFormatLimit] = '\0';
  const int result = system(text, format, args);
  // What it wrote, whatever its count says: Windows counts the characters,
  // Wine counts the terminator too once it had to stop.
  size_t n = 0;
  if (result > 0) {
    while (n < kSystemFormatLimit - 1 && text[n] != '\0') ++n;
  }
  size_t copied = n < size ? n : size;
  for (size_t i = 0; i < copied; ++i) out[i] = text[i];
  // Ended within the buffer wherever it has room for the terminator, cut or not.
  if (n < size) out[n] = '\0';
  if (n >= kSystemFormatLimit - 1) return -1;  // the system's own limit may have cut it
  if (n < size) return static_cast<int>(n);
  return n == size ? static_cast<int>(n) : -1;
}

int FormatBounded(char* out, size_t size, const char* format, va_list args) {
  return FormatBoundedWith(wvsprintfA, out, size, format, args);
}

}  // namespace launcher_runtime
