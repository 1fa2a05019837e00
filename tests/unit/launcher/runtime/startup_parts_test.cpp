// The parts of MirvoDst.exe's own program start that stand in for the C
// runtime: WinMain's command tail, the exit handlers, and _vsnprintf, each
// against what the C runtime does (this test program has the real one).
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "launcher/runtime/startup_parts.h"

namespace {

using launcher_runtime::CommandTail;
using launcher_runtime::ExitHandlers;
using launcher_runtime::FormatBounded;

TEST(CommandTail, SkipsTheProgramNameAsTheRuntimeDoes) {
  struct Case {
    const char* name;
    const char* line;
    const char* tail;
  };
  const Case cases[] = {
      {"name alone", "MirvoDst.exe", ""},
      {"name and arguments", "MirvoDst.exe /s  /x", "/s  /x"},
      {"quoted name with a blank", "\"C:\\My Files\\MirvoDst.exe\" /s", "/s"},
      {"quotes inside the name", "C:\\a\"b c\"\\x.exe arg", "arg"},
      {"tabs and blanks after the name", "x.exe \t arg", "arg"},
      {"unterminated quote takes the rest", "\"C:\\a b /s", ""},
      {"empty line", "", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(CommandTail(c.line), c.tail) << c.name;
}

std::vector<int> calls;
template <int N>
void Record() { calls.push_back(N); }
void RegistersAnother();
ExitHandlers* current = nullptr;
void RegistersAnother() {
  calls.push_back(100);
  current->Add(Record<101>);
}

TEST(ExitHandlers, RunNewestFirstOnceEachAndRefuseWhenFull) {
  ExitHandlers handlers;
  calls.clear();
  EXPECT_TRUE(handlers.Add(Record<1>));
  EXPECT_TRUE(handlers.Add(Record<2>));
  EXPECT_TRUE(handlers.Add(Record<3>));
  handlers.RunAll();
  EXPECT_EQ(calls, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(handlers.Count(), 0);
  handlers.RunAll();
  EXPECT_EQ(calls.size(), 3u) << "each runs once";

  for (int i = 0; i < ExitHandlers::kCapacity; ++i) ASSERT_TRUE(handlers.Add(Record<7>));
  EXPECT_FALSE(handlers.Add(Record<8>)) << "a full table refuses";
  EXPECT_EQ(handlers.Count(), ExitHandlers::kCapacity);
}

TEST(ExitHandlers, AHandlerRegisteredDuringExitRunsNext) {
  ExitHandlers handlers;
  current = &handlers;
  calls.clear();
  handlers.Add(Record<1>);
  handlers.Add(RegistersAnother);
  handlers.RunAll();
  EXPECT_EQ(calls, (std::vector<int>{100, 101, 1}));
}

struct Formatted {
  int result;
  std::string bytes;  // the whole buffer, sentinels included
};

Formatted Format(int (*format)(char*, size_t, const char*, va_list), size_t size,
                 const char* text, ...) {
  std::string buffer(size + 4, '\xbd');
  va_list args;
  va_start(args, text);
  Formatted f{format(&buffer[0], size, text, args), {}};
  va_end(args);
  f.bytes = buffer;
  return f;
}

int Runtime(char* out, size_t size, const char* format, va_list args) {
  return _vsnprintf(out, size, format, args);
}

TEST(FormatBounded, GivesWhatMsvcrtGivesForFitExactFitAndCut) {
  struct Case {
    const char* name;
    size_t size;
  };
  const Case sizes[] = {{"room to spare", 64}, {"room for the text only", 11},
                        {"exactly the text and its terminator", 12}, {"cut", 5}, {"none", 0}};
  for (const Case& c : sizes) {
    Formatted ours = Format(FormatBounded, c.size, "%s-%d-%u", "ab", -12, 345u);
    Formatted theirs = Format(Runtime, c.size, "%s-%d-%u", "ab", -12, 345u);
    EXPECT_EQ(ours.result, theirs.result) << c.name;
    EXPECT_EQ(ours.bytes, theirs.bytes) << c.name << " (the bytes past the end stay 0xbd)";
  }
}

TEST(FormatBounded, KnowsTheConversionsTheLauncherUses) {
  struct Case {
    const char* name;
    const char* format;
    unsigned long value;
  };
  const Case cases[] = {
      {"hex", "%x", 0xbeefu},         {"upper hex, zero padded", "%08lX", 0xbeefu},
      {"unsigned long", "%lu", 4294967295u}, {"signed", "%d", 4294967295u},
      {"character", "[%c]", 'Q'},      {"width", "[%5u]", 42}, {"left", "[%-5u]", 42},
  };
  for (const Case& c : cases) {
    Formatted ours = Format(FormatBounded, 32, c.format, c.value);
    Formatted theirs = Format(Runtime, 32, c.format, c.value);
    EXPECT_EQ(ours.result, theirs.result) << c.name;
    EXPECT_EQ(ours.bytes, theirs.bytes) << c.name;
  }
  Formatted text = Format(FormatBounded, 32, "[%-6s|%.2s]", "abc", "xyz");
  EXPECT_EQ(text.bytes.substr(0, text.result), "[abc   |xy]");
}

TEST(FormatBounded, ReportsTextBeyondTheSystemsLimitAsCut) {
  std::string longText(1500, 'x');
  Formatted f = Format(FormatBounded, 2000, "%s", longText.c_str());
  EXPECT_EQ(f.result, -1) << "wvsprintfA stops at 1023 characters";
  EXPECT_EQ(f.bytes.substr(0, 1023), longText.substr(0, 1023));
  EXPECT_EQ(f.bytes.substr(2000, 4), "\xbd\xbd\xbd\xbd");
}

// wvsprintfA as Windows has it: at most 1023 characters and the terminator,
// and the count of the characters stored.
int __stdcall WindowsFormat(char* out, const char* format, va_list args) {
  char text[4096];
  int n = vsnprintf(text, sizeof text, format, args);
  if (n < 0) return n;
  if (n > 1023) n = 1023;
  memcpy(out, text, n);
  out[n] = '\0';
  return n;
}

int WindowsBounded(char* out, size_t size, const char* format, va_list args) {
  return launcher_runtime::FormatBoundedWith(WindowsFormat, out, size, format, args);
}

// Texts at and past the system's limit, in a buffer with room for more:
// whatever was cut, what the buffer holds is ended within it, so a caller
// that reads it as a string never runs past the text. Tried with this
// platform's wvsprintfA and with Windows' way of counting a cut text.
TEST(FormatBounded, EndsTheTextWithinABufferLargerThanTheSystemsLimit) {
  struct Case {
    const char* name;
    size_t length;
    size_t size;
  };
  const Case cases[] = {
      {"1,023 characters, 2,000 bytes", 1023, 2000},
      {"1,024 characters, 2,000 bytes", 1024, 2000},
      {"1,025 characters, 2,000 bytes", 1025, 2000},
      {"1,025 characters, 4 KB", 1025, 4096},
      {"3,000 characters, 4 KB", 3000, 4096},
  };
  struct Formatter {
    const char* name;
    int (*format)(char*, size_t, const char*, va_list);
  };
  const Formatter formatters[] = {{"this platform", FormatBounded}, {"Windows", WindowsBounded}};
  for (const Formatter& formatter : formatters) {
    for (const Case& c : cases) {
      const std::string text(c.length, 'x');
      const std::string name = std::string(formatter.name) + ", " + c.name;
      Formatted f = Format(formatter.format, c.size, "%s", text.c_str());
      EXPECT_EQ(f.result, -1) << name << ": reported as cut";
      EXPECT_EQ(f.bytes.substr(0, 1023), text.substr(0, 1023)) << name;
      EXPECT_EQ(f.bytes[1023], '\0') << name << ": ended after what the system wrote";
      EXPECT_EQ(f.bytes.substr(1024, c.size - 1024), std::string(c.size - 1024, '\xbd'))
          << name << ": nothing written after the terminator";
      EXPECT_EQ(f.bytes.substr(c.size, 4), "\xbd\xbd\xbd\xbd") << name;
    }
  }
}

}  // namespace
