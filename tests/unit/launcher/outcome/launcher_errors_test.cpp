// Which text and exit code each of the launcher's errors stands for, and the
// numbers of the exit codes.
#include <gtest/gtest.h>

#include "launcher/outcome/exit_codes.h"
#include "launcher/outcome/launcher_errors.h"
#include "tests/support/case_name.h"

namespace {

// Each error with its box text, byte for byte, and the exit code the
// README's table gives it, written out here so that a change of either in the
// launcher's table fails. The two outcomes that are no failure (done, and
// interrupted when asked to) show nothing.
struct ErrorCase {
  LauncherError error;
  const char* text;
  int code;
};

class ErrorTable : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTable, GivesTheErrorItsTextAndItsExitCode) {
  const LauncherErrorRow& row = ErrorRow(GetParam().error);
  EXPECT_EQ(row.error, GetParam().error);
  EXPECT_STREQ(row.text, GetParam().text);
  EXPECT_EQ(row.exitCode, GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorTable,
    testing::Values(
        ErrorCase{LauncherError::kNone, nullptr, 0},
        ErrorCase{LauncherError::kInterrupted, nullptr, 10},
        ErrorCase{LauncherError::kRootClaimedElsewhere, "Cannot create temporary directory.", 3},
        ErrorCase{LauncherError::kRootInUse, "Cannot create temporary directory.", 3},
        ErrorCase{LauncherError::kRootRemains, "Cannot create temporary directory.", 6},
        ErrorCase{LauncherError::kRootOfAnotherUser,
                  "The temporary folder %s was made by another user.", 16},
        ErrorCase{LauncherError::kRootNotCreated, "Cannot create temporary directory.", 6},
        ErrorCase{LauncherError::kFolderNotCreated, "Cannot create temporary directory.", 6},
        ErrorCase{LauncherError::kResourceNotFound,
                  "Cannot find binary resource.\r\nInstallation file may be corrupted.", 5},
        ErrorCase{LauncherError::kResourceNotSized,
                  "Cannot obtain size of binary resource.\r\nInstallation file may be corrupted.",
                  5},
        ErrorCase{LauncherError::kResourceWrongSize,
                  "Size of binary resource is incorrect.\r\nInstallation file may be corrupted.",
                  5},
        ErrorCase{LauncherError::kResourceNotLoaded,
                  "Cannot load binary resource.\r\nInstallation file may be corrupted.", 5},
        ErrorCase{LauncherError::kResourceNotLocked,
                  "Cannot lock binary resource.\r\nInstallation file may be corrupted.", 5},
        ErrorCase{LauncherError::kChecksumIncorrect,
                  "Checksum is incorrect.\r\nInstallation file may be corrupted.", 5},
        ErrorCase{LauncherError::kFileNotCreated, "Cannot create temporary file.", 6},
        ErrorCase{LauncherError::kFileNotWritten, "Cannot write temporary file.", 6},
        ErrorCase{LauncherError::kDialogNotOpened,
                  "Cannot open installation dialog box.\r\nFile may be corrupted.", 12},
        ErrorCase{LauncherError::kSetupNotStarted, "Cannot run main setup program.", 8},
        ErrorCase{LauncherError::kLayoutNotEmpty,
                  "The layout folder exists and is not empty; nothing is written into it.", 14},
        ErrorCase{LauncherError::kLayoutNoRoom,
                  "The drive of the layout folder has no room for the distribution.", 15}));

TEST(ErrorTable, HasOneRowPerErrorAndTheTestAboveCoversEveryOne) {
  EXPECT_EQ(static_cast<int>(LauncherError::kCount), 20);
}

// Every exit code with the number the README's table gives it, written out
// here: a renumbered or doubled code fails its row.
struct ExitCase {
  const char* name;
  int code;
  int number;
};

class ExitCodes : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitCodes, HaveTheNumbersOfTheTable) {
  EXPECT_EQ(GetParam().code, GetParam().number) << ExitCodeMeaning(GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExitCodes,
    testing::Values(ExitCase{"Done", kExitDone, 0},
                    ExitCase{"BadCommandLine", kExitBadCommandLine, 1},
                    ExitCase{"LogUnwritable", kExitLogUnwritable, 2},
                    ExitCase{"AnotherLauncher", kExitAnotherLauncher, 3},
                    ExitCase{"NoDriveWithRoom", kExitNoDriveWithRoom, 4},
                    ExitCase{"DamagedPayload", kExitDamagedPayload, 5},
                    ExitCase{"TempUnwritable", kExitTempUnwritable, 6},
                    ExitCase{"SetupArgumentsTooLong", kExitSetupArgumentsTooLong, 7},
                    ExitCase{"SetupNotStarted", kExitSetupNotStarted, 8},
                    ExitCase{"EngineNotFound", kExitEngineNotFound, 9},
                    ExitCase{"Interrupted", kExitInterrupted, 10},
                    ExitCase{"OutOfMemory", kExitOutOfMemory, 11},
                    ExitCase{"OtherError", kExitOtherError, 12},
                    ExitCase{"SetupFailed", kExitSetupFailed, 13},
                    ExitCase{"LayoutNotEmpty", kExitLayoutNotEmpty, 14},
                    ExitCase{"LayoutNoRoom", kExitLayoutNoRoom, 15},
                    ExitCase{"RootOfAnotherUser", kExitRootOfAnotherUser, 16}),
    test_support::CaseName());

TEST(ExitCodes, TheLastIsTheTablesLast) { EXPECT_EQ(kLastExitCode, 16); }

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
