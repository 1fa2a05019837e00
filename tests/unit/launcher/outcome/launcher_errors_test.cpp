// Which text and exit code each of the launcher's errors stands for, and the
// numbers of the exit codes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "launcher/outcome/exit_codes.h"
#include "launcher/outcome/launcher_errors.h"
#include "tests/support/case_name.h"
#include "tests/support/exit_codes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace test_support::exit_codes;

// Each error with its box text, byte for byte, and the exit code the
// README's table gives it, written out here so that a change of either in the
// launcher's table fails. The two outcomes that are no failure (done, and
// interrupted when asked to) show nothing.
struct ErrorCase {
  LauncherError error;
  const char* text;
  int code;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const ErrorCase& row, std::ostream* out) {
  *out << "error " << static_cast<int>(row.error) << ", \""
       << (row.text != nullptr ? row.text : "(no text)") << "\"";
}

class ErrorTable : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTable, GivesTheErrorItsTextAndItsExitCode) {
  const LauncherErrorRow& row = ErrorRow(GetParam().error);
  EXPECT_EQ(row.error, GetParam().error);
  EXPECT_STREQ(row.text, GetParam().text);
  EXPECT_EQ(row.exitCode, GetParam().code);
}

const ErrorCase kErrorCases[] = {
    {LauncherError::kNone, nullptr, kDone},
    {LauncherError::kInterrupted, nullptr, kInterrupted},
    {LauncherError::kRootClaimedElsewhere, "Cannot create temporary directory.", kAnotherLauncher},
    {LauncherError::kRootSetupRuns, "Cannot create temporary directory.", kAnotherLauncher},
    {LauncherError::kRootInUse, "Cannot create temporary directory.", kAnotherLauncher},
    {LauncherError::kRootRemains, "Cannot create temporary directory.", kTempUnwritable},
    {LauncherError::kRootOfAnotherUser,
     "The temporary folder %s was made by another user.",
     kRootOfAnotherUser},
    {LauncherError::kRootNotCreated, "Cannot create temporary directory.", kTempUnwritable},
    {LauncherError::kFolderNotCreated, "Cannot create temporary directory.", kTempUnwritable},
    {LauncherError::kResourceNotFound,
     "Cannot find binary resource.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kResourceNotSized,
     "Cannot obtain size of binary resource.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kResourceWrongSize,
     "Size of binary resource is incorrect.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kResourceNotLoaded,
     "Cannot load binary resource.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kResourceNotLocked,
     "Cannot lock binary resource.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kChecksumIncorrect,
     "Checksum is incorrect.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kImageChecksumIncorrect,
     "Checksum is incorrect.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kImageNotRead,
     "Checksum is incorrect.\r\nInstallation file may be corrupted.",
     kDamagedPayload},
    {LauncherError::kFileNotCreated, "Cannot create temporary file.", kTempUnwritable},
    {LauncherError::kFileNotWritten, "Cannot write temporary file.", kTempUnwritable},
    {LauncherError::kDialogNotOpened,
     "Cannot open installation dialog box.\r\nFile may be corrupted.",
     kOtherError},
    {LauncherError::kSetupNotStarted, "Cannot run main setup program.", kSetupNotStarted},
    {LauncherError::kLayoutNotEmpty,
     "The layout folder exists and is not empty; nothing is written into it.",
     kLayoutNotEmpty},
    {LauncherError::kLayoutNoRoom,
     "The drive of the layout folder has no room for the distribution.",
     kLayoutNoRoom},
    {LauncherError::kSourceMismatch,
     "The layout does not hold this launcher's distribution as it was laid out; nothing is "
     "started.",
     kDamagedPayload},
};

INSTANTIATE_TEST_SUITE_P(Errors, ErrorTable, testing::ValuesIn(kErrorCases));

TEST(ErrorTable, EveryErrorOfTheEnumerationHasItsCaseAbove) {
  for (int value = 0; value < static_cast<int>(LauncherError::kCount); ++value) {
    bool covered = false;
    for (const ErrorCase& c : kErrorCases) covered = covered || static_cast<int>(c.error) == value;
    EXPECT_TRUE(covered) << "no case for the error of value " << value;
  }
}

// The launcher's table of exit codes, row by row, against the codes the tests
// expect (tests/support/exit_codes.h): the same numbers under the same names,
// in the same order, none missing and none more.
TEST(ExitCodes, AreTheCodesTheTestsExpect) {
#define MIRVO_NAMED_EXIT_CODE(code, name, meaning) std::to_string(code) + " " #name,
  const std::vector<std::string> launcher = {MIRVO_LAUNCHER_EXIT_CODES(MIRVO_NAMED_EXIT_CODE)};
#undef MIRVO_NAMED_EXIT_CODE
  std::vector<std::string> expected;
  for (const test_support::NamedExitCode& code : test_support::kNamedExitCodes)
    expected.push_back(std::to_string(code.code) + " " + code.name);
  EXPECT_EQ(launcher, expected);
  std::vector<int> rows;
  for (const ExitCodeRow& row : kExitCodes) rows.push_back(row.code);
  std::vector<int> numbers;
  for (const test_support::NamedExitCode& code : test_support::kNamedExitCodes)
    numbers.push_back(static_cast<int>(code.code));
  EXPECT_EQ(rows, numbers) << "the rows the program reads";
  EXPECT_EQ(kLastExitCode, static_cast<int>(test_support::exit_codes::kRootOfAnotherUser));
}

// The numbers in the README's table of exit codes, in its order: the rows
// between its heading row and the first line that is not a row.
std::vector<int> ReadmeExitCodes() {
  std::string path = std::string("Z:") + MIRVO_SOURCE_DIR + "/README.md";
  for (char& c : path)
    if (c == '/') c = '\\';
  std::string text;
  std::vector<int> codes;
  if (!test_support::ReadFileBytes(path, &text)) return codes;
  std::istringstream lines(text);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("| Exit code |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) break;
    codes.push_back(atoi(line.c_str() + 2));
  }
  return codes;
}

TEST(ExitCodes, AreTheRowsOfTheReadmesTable) {
  std::vector<int> launcher;
  for (const ExitCodeRow& row : kExitCodes) launcher.push_back(row.code);
  EXPECT_EQ(ReadmeExitCodes(), launcher);
}

TEST(ExitCodes, GiveTheLogItsMeaningAndAnUnknownCodeTheLaunchersError) {
  EXPECT_STREQ(ExitCodeMeaning(kExitDone), "done");
  EXPECT_STREQ(ExitCodeMeaning(kExitLayoutNoRoom), "the layout folder's drive has no room");
  EXPECT_STREQ(ExitCodeMeaning(kLastExitCode + 1), "launcher error");
  EXPECT_STREQ(ExitCodeMeaning(-1), "launcher error");
  // The two stops a deployment tool acts on, in the words of the exit line.
  EXPECT_STREQ(ExitCodeMeaning(kExitApplicationRunning),
               "Velandrisca is running: close it and run again");
  EXPECT_STREQ(ExitCodeMeaning(kExitNewerVersionInstalled),
               "a newer version is installed: nothing was changed");
}

// A text that names the temporary folder names the one the run chose; the
// others stand as they are, whatever detail comes with them.
TEST(ErrorText, NamesTheTemporaryFolderWhereItsTextDoes) {
  char text[kErrorTextSize];
  ASSERT_TRUE(FormatErrorText(LauncherError::kRootOfAnotherUser, "D:\\~mirvo.tmp", text,
                              sizeof text));
  EXPECT_STREQ(text, "The temporary folder D:\\~mirvo.tmp was made by another user.");
  ASSERT_TRUE(FormatErrorText(LauncherError::kRootRemains, "D:\\~mirvo.tmp", text, sizeof text));
  EXPECT_STREQ(text, "Cannot create temporary directory.");
  EXPECT_FALSE(FormatErrorText(LauncherError::kNone, nullptr, text, sizeof text));
}

}  // namespace
