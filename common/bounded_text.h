#pragma once
// Bounded writes into fixed character buffers. Both tell whether the whole
// text fitted; on truncation the buffer holds as much as fits, terminated.
#include <stdarg.h>
#include <stddef.h>

// Copies text into out[size]. False when it had to be cut.
bool BoundedCopy(char* out, size_t size, const char* text);

// Appends text to the string already in out[size]. False when cut.
bool BoundedAppend(char* out, size_t size, const char* text);

// printf-style formatting (%s, %d, %u, %x, %lu) into out[size]. False when cut.
bool BoundedFormat(char* out, size_t size, const char* format, ...);
// The same with the arguments taken from a va_list.
bool BoundedFormatList(char* out, size_t size, const char* format, va_list args);

template <size_t N>
bool BoundedCopy(char (&out)[N], const char* text) { return BoundedCopy(out, N, text); }
template <size_t N>
bool BoundedAppend(char (&out)[N], const char* text) { return BoundedAppend(out, N, text); }
