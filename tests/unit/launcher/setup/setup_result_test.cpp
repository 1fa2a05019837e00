// Why an unattended setup stopped: the line the extension writes, as the
// launcher reads it, and the file it is written into, made new for each
// setup and gone afterwards.
#include <gtest/gtest.h>

#include <string>

#include "launcher/setup/setup_result.h"
#include "tests/support/case_name.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

// The text is a std::string so that a row can carry a zero byte together with its true length. The
// version is empty in each row that doesn't expect kNewerVersion, so a parser that fills it beside
// another answer fails there too.
struct LineCase {
  const char* name;
  std::string text;
  SetupStop stop;
  std::string version;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LineCase& row, std::ostream* out) { *out << row.name; }

// Has to stand above the table: the rows are built from it at start-up, and the objects of one
// source file are initialised in the order they are defined.
const std::string kLongVersion(200, '9');

// Two rows depend on how their literal is spelled. "\x01" "5" is split because a hex escape would
// otherwise take the 5 as one more digit. The zero byte row gives its length, 8, because without
// it the string would end at "running" and match the second row, which expects the opposite
// answer.
const LineCase kLineCases[] = {
    {"running with its line end", "running\r\n", SetupStop::kApplicationRunning, ""},
    {"running without a line end", "running", SetupStop::kApplicationRunning, ""},
    {"running with a bare LF", "running\n", SetupStop::kApplicationRunning, ""},
    {"a newer version", "newer 1.5\r\n", SetupStop::kNewerVersion, "1.5"},
    {"a newer version named as its key is", "newer 1.40.000\r\n", SetupStop::kNewerVersion,
     "1.40.000"},
    {"only the first line counts", "newer 1.5\r\nrunning\r\n", SetupStop::kNewerVersion, "1.5"},
    {"a long version is cut for the log", "newer " + kLongVersion + "\r\n",
     SetupStop::kNewerVersion, kLongVersion.substr(0, kStopVersionSize - 1)},
    {"an empty file tells nothing", "", SetupStop::kNone, ""},
    {"newer without a version tells nothing", "newer \r\n", SetupStop::kNone, ""},
    {"newer without its blank tells nothing", "newer\r\n", SetupStop::kNone, ""},
    {"another word tells nothing", "failed\r\n", SetupStop::kNone, ""},
    {"running in capitals tells nothing", "RUNNING\r\n", SetupStop::kNone, ""},
    {"running with more after it tells nothing", "running now\r\n", SetupStop::kNone, ""},
    {"a blank before the word tells nothing", " running\r\n", SetupStop::kNone, ""},
    {"a version with a control character tells nothing",
     std::string("newer 1.\x01" "5\r\n"), SetupStop::kNone, ""},
    {"a zero byte in the line tells nothing", std::string("running\0", 8), SetupStop::kNone, ""},
};

class ResultLine : public testing::TestWithParam<LineCase> {};

TEST_P(ResultLine, IsReadAsTheExtensionWritesIt) {
  const LineCase& c = GetParam();
  const SetupStopReason reason = ParseSetupResult(c.text.data(), c.text.size());
  EXPECT_EQ(reason.stop, c.stop);
  // Reads the version up to its terminator, so the long row also proves that the cut one is
  // terminated: of 200 nines, kStopVersionSize - 1 come back.
  EXPECT_EQ(std::string(reason.version), c.version);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResultLine, testing::ValuesIn(kLineCases),
                         test_support::CaseName());

std::string ResultVariable() { return test_support::GetEnv(kResultVariable); }

TEST(ResultFile, IsMadeNewNamedForTheSetupReadAndGoneAfterwards) {
  test_support::TempFolder temp;
  const std::string path = temp.Join(kResultFileName);
  {
    // The inner block ends this object's life, so that what its destructor deletes and unsets can
    // be checked after it.
    SetupResultFile file;
    ASSERT_TRUE(file.CreateAt(path.c_str()));
    EXPECT_EQ(ResultVariable(), path);
    // Starts non-empty, so that the comparison below can't pass on a string the read never
    // touched.
    std::string bytes = "x";
    ASSERT_TRUE(test_support::ReadFileBytes(path, &bytes));
    EXPECT_EQ(bytes, "") << "made empty";
    EXPECT_EQ(file.Read().stop, SetupStop::kNone) << "nothing written, nothing told";
    // Written by path while the object is alive, as another process would do it; a handle kept
    // open without write sharing would make this fail.
    ASSERT_TRUE(test_support::WriteFileBytes(path, "newer 1.5\r\n"));
    const SetupStopReason reason = file.Read();
    EXPECT_EQ(reason.stop, SetupStop::kNewerVersion);
    EXPECT_EQ(std::string(reason.version), "1.5");
  }
  EXPECT_FALSE(test_support::FileExists(path)) << "deleted when the run is done with it";
  EXPECT_EQ(ResultVariable(), "") << "and no longer named";
}

TEST(ResultFile, AFileLeftThereIsNeverTakenForTheSetupsAnswer) {
  test_support::TempFolder temp;
  const std::string path = temp.Join(kResultFileName);
  ASSERT_TRUE(test_support::WriteFileBytes(path, "running\r\n"));
  SetupResultFile file;
  EXPECT_FALSE(file.CreateAt(path.c_str()));
  EXPECT_EQ(ResultVariable(), "");
  // The file there does say "running", so kNone shows that a failed CreateAt leaves the object
  // with nothing to read.
  EXPECT_EQ(file.Read().stop, SetupStop::kNone);
  file.Remove();
  EXPECT_TRUE(test_support::FileExists(path)) << "not this run's to delete";
}

TEST(ResultFile, InTheTemporaryFolderGetsANameOfItsOwn) {
  SetupResultFile one, two;
  ASSERT_TRUE(one.CreateInTempFolder());
  // The variable is one for the whole process and the second creation replaces it, so each name
  // has to be fetched before the next file is made.
  const std::string first = ResultVariable();
  ASSERT_TRUE(two.CreateInTempFolder());
  const std::string second = ResultVariable();
  EXPECT_NE(first, second);
  EXPECT_TRUE(test_support::FileExists(first));
  EXPECT_TRUE(test_support::FileExists(second));
  // Both destructors still run at the end of the test and must cope with files already removed
  // here.
  two.Remove();
  one.Remove();
  EXPECT_FALSE(test_support::FileExists(first));
  EXPECT_FALSE(test_support::FileExists(second));
}

}  // namespace
