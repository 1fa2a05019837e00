#pragma once
// The pieces of the launcher's own program start (program_start.cpp) that do
// not replace a C runtime symbol, so that test programs, which keep the
// normal runtime, can link and check them.
#include <stdarg.h>
#include <stddef.h>

namespace launcher_runtime {

// The command line after the program name and the blanks that follow it, as
// the C runtime hands it to WinMain: the name ends at the first blank outside
// double quotes.
const char* CommandTail(const char* commandLine);

// Functions to call at exit, last registered first. Fixed room: a full table
// refuses (as atexit may) instead of growing.
class ExitHandlers {
 public:
  static constexpr int kCapacity = 32;
  using Handler = void (*)();

  // False when the table is full; the handler is then not registered.
  bool Add(Handler handler);
  // Calls every handler, newest first, each once; the table is empty after.
  void RunAll();
  int Count() const { return count_; }

 private:
  Handler handlers_[kCapacity] = {};
  int count_ = 0;
};

// _vsnprintf as msvcrt defines it, over the system's wvsprintfA (whose
// conversions cover every format this code uses: %s %c %d %i %u %x %X with
// l, width, precision, '-', '0', '#'). Writes at most `size` characters;
// returns the length when it fitted with room for the terminator, `size` when
// it fitted exactly (no terminator), -1 when it was cut. wvsprintfA stops at
// 1023 characters, so a text that long or longer is reported as cut; a
// buffer with room for more than those 1023 then holds them terminated.
int FormatBounded(char* out, size_t size, const char* format, va_list args);

// FormatBounded over another formatter of wvsprintfA's kind, so that both
// ways of counting a cut text (Windows: the characters stored; Wine: those
// and the terminator) can be tried.
using SystemFormat = int(__stdcall*)(char* out, const char* format, va_list args);
int FormatBoundedWith(SystemFormat system, char* out, size_t size, const char* format,
                      va_list args);

}  // namespace launcher_runtime
