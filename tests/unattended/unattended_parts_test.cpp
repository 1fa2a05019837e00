// The pieces of an unattended run: which text and exit code an error
// stands for, which argument lists fit the setup's command line, and what counts as
// a request to end.
#include <gtest/gtest.h>

#include <string>

#include "launcher/run/exit_codes.h"
#include "launcher/run/messages.h"
#include "launcher/setup/setup_launch.h"
#include "launcher/unattended/interrupt.h"
#include "launcher/run/launcher_errors.h"
#include "tests/support/case_name.h"

namespace {

// Each error with its box text, byte for byte, and the exit code the
// README's table gives it, written out here so that a change of either in the
// launcher's table fails.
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
        ErrorCase{LauncherError::kRootClaimedElsewhere, "Cannot create temporary directory.", 3},
        ErrorCase{LauncherError::kRootInUse, "Cannot create temporary directory.", 3},
        ErrorCase{LauncherError::kRootRemains, "Cannot create temporary directory.", 6},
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
  EXPECT_EQ(static_cast<int>(LauncherError::kCount), 17);
}

TEST(ExitCodes, AreDistinct) {
  const int codes[] = {kExitDone,           kExitBadCommandLine,   kExitLogUnwritable,
                       kExitAnotherLauncher, kExitNoDriveWithRoom, kExitDamagedPayload,
                       kExitTempUnwritable, kExitSetupArgumentsTooLong, kExitSetupNotStarted,
                       kExitEngineNotFound, kExitInterrupted,      kExitOutOfMemory,
                       kExitOtherError};
  for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i)
    for (size_t j = i + 1; j < sizeof codes / sizeof codes[0]; ++j)
      EXPECT_NE(codes[i], codes[j]) << ExitCodeMeaning(codes[i]);
}

// "X:\~mirvo.tmp\disk1\setup.exe" and one space before the arguments.
constexpr size_t kSetupPathAndSpace = 29 + 1;

struct FitCase {
  const char* name;
  size_t length;
  bool fits;
};

class SetupArguments : public testing::TestWithParam<FitCase> {};

TEST_P(SetupArguments, FitTheCommandLineOrAreRefused) {
  std::string arguments(GetParam().length, 'a');
  EXPECT_EQ(SetupCommandLineFits(arguments.c_str()), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SetupArguments,
    testing::Values(FitCase{"None", 0, true}, FitCase{"EngineSwitch", 2, true},
                    FitCase{"Longest", kSetupCommandLineSize - 1 - kSetupPathAndSpace, true},
                    FitCase{"OneTooMany", kSetupCommandLineSize - kSetupPathAndSpace, false},
                    FitCase{"FarTooMany", 40000, false}),
    test_support::CaseName());

struct PostedCase {
  const char* name;
  UINT message;
  bool interrupts;
};

class PostedToTheThread : public testing::TestWithParam<PostedCase> {};

TEST_P(PostedToTheThread, InterruptsOnlyWhenItAsksToEnd) {
  OpenInterruptQueue();
  ASSERT_FALSE(InterruptRequested()) << "an empty queue";
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 7, 0, 0));
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), GetParam().message, 0, 0));
  EXPECT_EQ(InterruptRequested(), GetParam().interrupts);
  MSG left;
  EXPECT_FALSE(PeekMessageA(&left, nullptr, 0, 0, PM_NOREMOVE)) << "every message is taken";
}

INSTANTIATE_TEST_SUITE_P(
    Messages, PostedToTheThread,
    testing::Values(PostedCase{"Quit", WM_QUIT, true}, PostedCase{"Close", WM_CLOSE, true},
                    PostedCase{"EndSession", WM_ENDSESSION, true},
                    PostedCase{"AnyOther", WM_USER + 8, false},
                    PostedCase{"Timer", WM_TIMER, false}),
    test_support::CaseName());

TEST(PostedToAWindow, ACloseForAWindowIsThatWindowsAndIsDispatched) {
  HWND window = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
  EXPECT_FALSE(InterruptRequested());
  EXPECT_FALSE(IsWindow(window)) << "the window handled its WM_CLOSE and is gone";
  if (IsWindow(window)) DestroyWindow(window);
}

}  // namespace
