// The bounded writes every fixed buffer goes through: what fits is written
// whole and reported, what does not is cut, always terminated inside the
// buffer, and not one byte is written past it. Each buffer is followed by
// sentinels; the text that exactly fills the buffer (no room left for its
// terminator) has a row in every table.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "common/bounded_text.h"
#include "tests/support/case_name.h"

namespace {

constexpr unsigned char kFill = 0xbd;
constexpr size_t kSentinels = 8;

// A buffer of `size` bytes as the call sees it, followed by sentinels; all
// of it filled with kFill to begin with.
class Guarded {
 public:
  explicit Guarded(size_t size) : size_(size), bytes_(size + kSentinels, static_cast<char>(kFill)) {}

  char* Data() { return &bytes_[0]; }
  size_t Size() const { return size_; }

  // The text up to its terminator inside the buffer, without reading past.
  std::string Text() const { return std::string(bytes_.data(), strnlen(bytes_.data(), size_)); }
  bool TerminatedInside() const { return memchr(bytes_.data(), '\0', size_) != nullptr; }
  bool UntouchedFrom(size_t at) const {
    for (size_t i = at; i < bytes_.size(); ++i)
      if (static_cast<unsigned char>(bytes_[i]) != kFill) return false;
    return true;
  }

 private:
  size_t size_;
  std::string bytes_;
};

// Every write: the text, the verdict, a terminator inside, nothing past the end.
void ExpectWritten(const Guarded& out, const std::string& text, bool fitted, bool expectedFit) {
  EXPECT_EQ(fitted, expectedFit);
  ASSERT_TRUE(out.TerminatedInside()) << "no terminator inside the buffer";
  EXPECT_EQ(out.Text(), text);
  EXPECT_TRUE(out.UntouchedFrom(out.Size())) << "written past the end of the buffer";
}

// --- BoundedCopy ------------------------------------------------------------

struct CopyCase {
  const char* name;
  size_t size;
  const char* text;
  const char* written;
  bool fits;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const CopyCase& row, std::ostream* out) { *out << row.name; }

class Copy : public testing::TestWithParam<CopyCase> {};

TEST_P(Copy, WritesWhatFitsTerminatedAndNothingPastTheEnd) {
  const CopyCase& c = GetParam();
  Guarded out(c.size);
  ExpectWritten(out, c.written, BoundedCopy(out.Data(), out.Size(), c.text), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    BoundedText, Copy,
    testing::Values(CopyCase{"RoomToSpare", 8, "abc", "abc", true},
                    CopyCase{"TextAndTerminatorFillTheBuffer", 4, "abc", "abc", true},
                    CopyCase{"TextAsLongAsTheBufferIsCut", 4, "abcd", "abc", false},
                    CopyCase{"LongerTextIsCut", 4, "abcdefgh", "abc", false},
                    CopyCase{"EmptyTextIntoOneByte", 1, "", "", true},
                    CopyCase{"OneCharacterIntoOneByteLeavesItEmpty", 1, "a", "", false}),
    test_support::CaseName());

// --- BoundedAppend ----------------------------------------------------------

struct AppendCase {
  const char* name;
  size_t size;
  const char* before;
  const char* text;
  const char* written;
  bool fits;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const AppendCase& row, std::ostream* out) { *out << row.name; }

class Append : public testing::TestWithParam<AppendCase> {};

TEST_P(Append, AddsWhatFitsTerminatedAndNothingPastTheEnd) {
  const AppendCase& c = GetParam();
  Guarded out(c.size);
  ASSERT_LT(strlen(c.before), c.size);
  memcpy(out.Data(), c.before, strlen(c.before) + 1);
  ExpectWritten(out, c.written, BoundedAppend(out.Data(), out.Size(), c.text), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    BoundedText, Append,
    testing::Values(AppendCase{"RoomToSpare", 8, "ab", "cd", "abcd", true},
                    AppendCase{"BothAndTheTerminatorFillTheBuffer", 6, "ab", "cde", "abcde", true},
                    AppendCase{"TogetherAsLongAsTheBufferIsCut", 6, "ab", "cdef", "abcde", false},
                    AppendCase{"OntoAFullBufferAddsNothing", 3, "ab", "c", "ab", false},
                    AppendCase{"NothingOntoAFullBufferFits", 3, "ab", "", "ab", true},
                    AppendCase{"OntoNothing", 4, "", "abc", "abc", true}),
    test_support::CaseName());

// A buffer without a terminator is not a string to append to: nothing is
// written, and nothing is read past its end to look for one.
TEST(BoundedText, AppendOntoABufferWithoutATerminatorWritesNothing) {
  Guarded out(4);
  memset(out.Data(), 'x', out.Size());
  EXPECT_FALSE(BoundedAppend(out.Data(), out.Size(), "y"));
  EXPECT_EQ(std::string(out.Data(), out.Size()), "xxxx");
  EXPECT_TRUE(out.UntouchedFrom(out.Size()));
}

// --- BoundedFormat ----------------------------------------------------------

struct FormatCase {
  const char* name;
  size_t size;
  const char* text;  // formatted through "%s"
  const char* written;
  bool fits;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const FormatCase& row, std::ostream* out) { *out << row.name; }

class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, WritesWhatFitsTerminatedAndNothingPastTheEnd) {
  const FormatCase& c = GetParam();
  Guarded out(c.size);
  ExpectWritten(out, c.written, BoundedFormat(out.Data(), out.Size(), "%s", c.text), c.fits);
}

// msvcrt's formatter leaves the buffer unterminated in two ways: a text of
// exactly the buffer's size (it reports that size) and a longer one (it
// reports -1). Each has its row.
INSTANTIATE_TEST_SUITE_P(
    BoundedText, Format,
    testing::Values(FormatCase{"RoomToSpare", 8, "abc", "abc", true},
                    FormatCase{"TextAndTerminatorFillTheBuffer", 4, "abc", "abc", true},
                    FormatCase{"TextAsLongAsTheBufferIsCut", 4, "abcd", "abc", false},
                    FormatCase{"LongerTextIsCut", 4, "abcdefgh", "abc", false},
                    FormatCase{"EmptyTextIntoOneByte", 1, "", "", true},
                    FormatCase{"OneCharacterIntoOneByteLeavesItEmpty", 1, "a", "", false}),
    test_support::CaseName());

TEST(BoundedText, FormatTakesTheConversionsTheProductUses) {
  Guarded out(64);
  EXPECT_TRUE(BoundedFormat(out.Data(), out.Size(), "%04u-%02u %s %d %x %lu %c", 2026u, 7u,
                            "text", -3, 0xbeefu, 4000000000lu, 'C'));
  EXPECT_EQ(out.Text(), "2026-07 text -3 beef 4000000000 C");
  EXPECT_TRUE(out.UntouchedFrom(out.Size()));
}

// --- No room at all ---------------------------------------------------------

TEST(BoundedText, ABufferOfNoBytesIsNeverWritten) {
  Guarded out(0);
  EXPECT_FALSE(BoundedCopy(out.Data(), 0, "a"));
  EXPECT_FALSE(BoundedCopy(out.Data(), 0, ""));
  EXPECT_FALSE(BoundedFormat(out.Data(), 0, "%s", "a"));
  EXPECT_FALSE(BoundedFormat(out.Data(), 0, "%s", ""));
  EXPECT_TRUE(out.UntouchedFrom(0));
}

// The array forms take the array's own size.
TEST(BoundedText, ArrayFormsUseTheArraysSize) {
  struct {
    char buffer[4];
    unsigned char after[kSentinels];
  } out;
  memset(&out, kFill, sizeof out);
  EXPECT_FALSE(BoundedCopy(out.buffer, "abcd"));
  EXPECT_EQ(std::string(out.buffer), "abc");
  EXPECT_FALSE(BoundedAppend(out.buffer, "e"));
  EXPECT_EQ(std::string(out.buffer), "abc");
  for (unsigned char b : out.after) EXPECT_EQ(b, kFill);
}

}  // namespace
