#include "common/bounded_text.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

bool BoundedCopy(char* out, size_t size, const char* text) {
  if (size == 0) return false;
  size_t length = strlen(text);
  if (length < size) {
    memcpy(out, text, length + 1);
    return true;
  }
  memcpy(out, text, size - 1);
  out[size - 1] = '\0';
  return false;
}

bool BoundedAppend(char* out, size_t size, const char* text) {
  size_t used = strnlen(out, size);
  if (used >= size) return false;
  return BoundedCopy(out + used, size - used, text);
}

bool BoundedFormat(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool whole = BoundedFormatList(out, size, format, args);
  va_end(args);
  return whole;
}

bool BoundedFormatList(char* out, size_t size, const char* format, va_list args) {
  if (size == 0) return false;
  // msvcrt's _vsnprintf returns a negative count, or exactly size, when the
  // text did not fit, and then leaves the buffer unterminated.
  int n = _vsnprintf(out, size, format, args);
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[size - 1] = '\0';
    return false;
  }
  return true;
}
