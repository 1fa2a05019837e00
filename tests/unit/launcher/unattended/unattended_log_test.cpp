// The unattended run's log: the line format, line breaks inside texts, the
// cut of a long line, and appending to what the file already holds.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "launcher/unattended/log.h"
#include "tests/support/case_name.h"
#include "tests/support/import_patch.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace test_support;

SYSTEMTIME AnyTime() {
  SYSTEMTIME time{};
  time.wYear = 2026;
  time.wMonth = 1;
  time.wDay = 2;
  time.wHour = 3;
  time.wMinute = 4;
  time.wSecond = 5;
  return time;
}

struct LineCase {
  const char* name;
  std::string step;
  std::string text;
  std::string line;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LineCase& row, std::ostream* out) { *out << row.name; }

class LogLine : public testing::TestWithParam<LineCase> {};

TEST_P(LogLine, IsFormattedAsOneWholeLine) {
  const LineCase& c = GetParam();
  char line[kLogLineSize + 1];
  memset(line, 0xbd, sizeof line);
  FormatLogLine(AnyTime(), c.step.c_str(), c.text.c_str(),
                *reinterpret_cast<char(*)[kLogLineSize]>(line));
  ASSERT_NE(memchr(line, '\0', kLogLineSize), nullptr) << "no terminator inside the line";
  EXPECT_EQ(std::string(line), c.line);
  EXPECT_EQ(static_cast<unsigned char>(line[kLogLineSize]), 0xbdu) << "nothing past the end";
}

const std::string kStamp = "2026-01-02 03:04:05 ";
const std::string kLongText(2000, 'x');
// "<stamp>start: " is 27 characters; the text before the line end has room
// for kLogLineSize - 3 (the line end and the terminator follow it).
constexpr size_t kLongestText = kLogLineSize - 3 - 27;
const std::string kLongestWhole(kLongestText, 'x');
const std::string kOneTooLong(kLongestText + 1, 'x');

INSTANTIATE_TEST_SUITE_P(
    Lines, LogLine,
    testing::Values(
        LineCase{"StepAndText", "drive", "C: chosen", kStamp + "drive: C: chosen\r\n"},
        LineCase{"BoxTextLineBreaksBecomeSpaces", "error",
                 "Checksum is incorrect.\r\nInstallation file may be corrupted.",
                 kStamp + "error: Checksum is incorrect. Installation file may be corrupted.\r\n"},
        LineCase{"LoneBreaksToo", "error", "a\nb\rc", kStamp + "error: a b c\r\n"},
        LineCase{"EachBreakIsOneSpace", "error", "a\r\n\r\nb", kStamp + "error: a  b\r\n"},
        LineCase{"LongTextCutLineEndKept", "start", kLongText,
                 (kStamp + "start: " + kLongText).substr(0, kLogLineSize - 3) + "\r\n"},
        LineCase{"LongestLineKeptWhole", "start", kLongestWhole,
                 kStamp + "start: " + kLongestWhole + "\r\n"},
        // Formatted, it fills the text's room exactly, without a byte for
        // its terminator.
        LineCase{"OneCharacterMoreIsCutLineEndKept", "start", kOneTooLong,
                 kStamp + "start: " + kLongestWhole + "\r\n"}),
    test_support::CaseName());

// A log file that holds a line of an earlier run, opened, and one line of
// this run written after it.
class LogAfterAnEarlierRun : public testing::Test {
 protected:
  static constexpr size_t kEarlierSize = 16;  // "an earlier run\r\n"
  static constexpr size_t kStampSize = 20;    // "2026-01-02 03:04:05 "

  void SetUp() override {
    ASSERT_TRUE(WriteFileBytes(path_, "an earlier run\r\n"));
    ASSERT_TRUE(log_.Open(path_.c_str()));
    ASSERT_TRUE(log_.Write("guard", "taken"));
  }
  std::string Text() const {
    std::string text;
    EXPECT_TRUE(ReadFileBytes(path_, &text));
    return text;
  }
  // What this run added after its first line ("guard: taken").
  std::string AfterTheFirstLine() const {
    const std::string text = Text();
    const size_t first = kEarlierSize + kStampSize + 14;
    return text.size() < first ? std::string() : text.substr(first);
  }

  TempFolder folder_;
  const std::string path_ = folder_.Join("setup.log");
  UnattendedLog log_;
};

TEST_F(LogAfterAnEarlierRun, AppendsToWhatTheFileHolds) {
  ASSERT_TRUE(log_.Write("exit", "0 done"));
  const std::string text = Text();
  ASSERT_EQ(text.compare(0, kEarlierSize, "an earlier run\r\n"), 0) << text;
  std::string added = text.substr(kEarlierSize);
  // Two lines, each after its own time stamp.
  ASSERT_EQ(added.size(), kStampSize + 14 + kStampSize + 14u) << added;
  EXPECT_EQ(added.substr(kStampSize, 14), "guard: taken\r\n");
  EXPECT_EQ(added.substr(kStampSize + 14 + kStampSize), "exit: 0 done\r\n");
}

// A formatted line is the line its text would give, cut the same way.
TEST_F(LogAfterAnEarlierRun, AFormattedLineIsTheLineOfItsText) {
  ASSERT_TRUE(log_.WriteFormat("drive", "%c: chosen (%u of %s)", 'D', 3u, "C D E"));
  EXPECT_EQ(AfterTheFirstLine().substr(kStampSize), "drive: D: chosen (3 of C D E)\r\n");
  const std::string before = Text();
  ASSERT_TRUE(log_.WriteFormat("start", "%s", kLongText.c_str()));
  const std::string cut = Text().substr(before.size());
  ASSERT_GT(cut.size(), kStampSize);
  EXPECT_EQ(cut.substr(kStampSize),
            ("start: " + kLongText).substr(0, kLogLineSize - 3 - kStampSize) + "\r\n")
      << "cut to a line, its line end kept";
}

TEST(LogFile, OpeningCreatesTheFile) {
  TempFolder folder;
  const std::string path = folder.Join("new.log");
  UnattendedLog log;
  ASSERT_TRUE(log.Open(path.c_str()));
  EXPECT_TRUE(FileExists(path));
}

TEST(LogFile, NoFileNamedWritesNothingAndSucceeds) {
  UnattendedLog log;
  EXPECT_TRUE(log.Open(""));
  EXPECT_TRUE(log.Write("start", "unattended run"));
  EXPECT_TRUE(log.WriteFormat("start", "unattended run of %s", "MirvoDst.exe"));
}

TEST(LogFile, AFileThatCannotBeOpenedIsRefused) {
  TempFolder folder;
  UnattendedLog log;
  EXPECT_FALSE(log.Open(folder.Join("no such folder\\setup.log").c_str()));
  EXPECT_FALSE(log.Open(std::string(MAX_PATH, 'n').c_str())) << "a name that does not fit";
}

// The log is the file its name meant when it was opened: a relative name
// keeps every line in that one file when the current folder changes later
// (the launcher leaves a folder it removes).
TEST(LogFile, ARelativeNameKeepsEveryLineInTheFileOpenedAtTheStart) {
  TempFolder first, second;
  char before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(first.Path().c_str()));
  UnattendedLog log;
  const bool opened = log.Open("setup.log");
  const bool changed = SetCurrentDirectoryA(second.Path().c_str()) != FALSE;
  const bool wrote = log.Write("exit", "0 done");
  SetCurrentDirectoryA(before);
  ASSERT_TRUE(opened && changed && wrote);
  EXPECT_EQ(std::string(log.Path()), first.Join("setup.log"));
  std::string text;
  ASSERT_TRUE(ReadFileBytes(first.Join("setup.log"), &text));
  EXPECT_EQ(text.substr(text.size() < 14 ? 0 : text.size() - 14), "exit: 0 done\r\n");
  EXPECT_FALSE(FileExists(second.Join("setup.log"))) << "a line went to another file";
}

// A full disk: the write takes part of the line, then fails. WriteFile of
// this program (and of the log code linked into it) writes half of what it
// is given and fails with ERROR_DISK_FULL while the patch is in place.
test_support::ImportPatch* fullDisk = nullptr;

BOOL WINAPI WriteHalfThenFail(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                              LPOVERLAPPED overlapped) {
  using Write = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  DWORD half = 0;
  reinterpret_cast<Write>(fullDisk->Previous())(file, bytes, count / 2, &half, overlapped);
  if (written != nullptr) *written = half;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

TEST_F(LogAfterAnEarlierRun, ALineWrittenInPartIsCutBackToWhereItBegan) {
  const std::string whole = Text();
  bool wrote = true;
  {
    test_support::ImportPatch patch("kernel32.dll", "WriteFile",
                                    reinterpret_cast<const void*>(&WriteHalfThenFail));
    fullDisk = &patch;
    wrote = log_.Write("error", "a line that finds the disk full halfway");
    fullDisk = nullptr;
  }
  EXPECT_FALSE(wrote);
  EXPECT_EQ(Text(), whole) << "a torn line stayed";
  // The next line starts a line of its own.
  ASSERT_TRUE(log_.Write("exit", "6 temporary file or folder cannot be written"));
  EXPECT_EQ(AfterTheFirstLine().substr(kStampSize),
            "exit: 6 temporary file or folder cannot be written\r\n");
}

}  // namespace
