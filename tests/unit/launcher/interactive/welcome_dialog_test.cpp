// The welcome dialog run in this process, from the launcher's own resource
// script, while a second thread reads and answers it.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdlib.h>
#include <thread>

#include "launcher/interactive/interactive_mode.h"
#include "launcher/interactive/welcome_dialog.h"
#include "launcher/interactive/welcome_dialog_state.h"
#include "launcher/run/run_state.h"
#include "tests/support/case_name.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/waiting.h"

using namespace test_support;

namespace {

volatile LONG failStateAllocation = 0;

}  // namespace

// The launcher allocates only with new (std::nothrow); this replacement lets
// a test make the dialog state's allocation fail once. (Both forms, so the
// launcher's own pair is not linked beside them.)
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (size == sizeof(WelcomeDialogState) && InterlockedExchange(&failStateAllocation, 0) != 0) {
    return nullptr;
  }
  return malloc(size != 0 ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return malloc(size != 0 ? size : 1);
}

namespace {

constexpr const char kCaption[] = "Install Velandrisca 1.4";

// Where a window of this size is centred on a screen of that size: the
// middle, or the screen's edge for a window larger than the screen.
int Centred(int screen, int size) { return screen > size ? (screen - size) / 2 : 0; }

class WelcomeDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitCommonControls();
    launcher::state.module = GetModuleHandleA(nullptr);
    launcher::state.distributiveMessage = RegisterWindowMessageA("MIRVOMSG_DST");
  }

  // The dialog's init parameter: the run it belongs to, whose Next is the
  // interactive mode's files step.
  static LPARAM RunParameter() {
    static InteractiveMode mode;
    static const WelcomeDialogRun run = mode.DialogRun(launcher::state);
    return reinterpret_cast<LPARAM>(&run);
  }

  // Runs the dialog modally on this thread; `drive` gets the shown dialog on
  // another thread and must end it (the watchdog ends the program when
  // nothing does).
  static INT_PTR Run(const std::function<void(HWND)>& drive) {
    std::thread driver([&] {
      DialogSeen seen = WaitForDialog(kCaption);
      if (!seen.found) return;
      drive(seen.window);
    });
    INT_PTR result;
    {
      Watchdog watchdog("the welcome dialog run by the test", 60000);
      result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr,
                               WelcomeDialogProc, RunParameter());
    }
    driver.join();
    return result;
  }
};

TEST_F(WelcomeDialog, OpensCentredWithAnEmptyProgressBarAndTheExpansionLineHidden) {
  RECT rect{};
  DWORD range = 0, position = 1;
  bool expandingVisible = true, progressVisible = false;
  INT_PTR result = Run([&](HWND dialog) {
    GetWindowRect(dialog, &rect);
    PBRANGE pbRange{};
    SendDlgItemMessageA(dialog, 1001, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&pbRange));
    range = MAKELONG(pbRange.iLow, pbRange.iHigh);
    position = SendDlgItemMessageA(dialog, 1001, PBM_GETPOS, 0, 0);
    expandingVisible = IsWindowVisible(GetDlgItem(dialog, 1003));
    progressVisible = IsWindowVisible(GetDlgItem(dialog, 1001));
    ClickButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, kDialogCancelled);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  EXPECT_GT(width, 0);
  EXPECT_EQ(rect.left, Centred(GetSystemMetrics(SM_CXSCREEN), width));
  EXPECT_EQ(rect.top, Centred(GetSystemMetrics(SM_CYSCREEN), height));
  EXPECT_EQ(range, MAKELONG(0, 10000));
  EXPECT_EQ(position, 0u);
  EXPECT_FALSE(expandingVisible);
  EXPECT_TRUE(progressVisible);
}

struct IdleEnding {
  const char* name;
  void (*end)(HWND dialog);
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const IdleEnding& row, std::ostream* out) { *out << row.name; }

class IdleEndings : public WelcomeDialog, public testing::WithParamInterface<IdleEnding> {};

TEST_P(IdleEndings, EndWithTwoAndBuildNothing) {
  bool gone = false;
  INT_PTR result = Run([&](HWND dialog) {
    GetParam().end(dialog);
    gone = WaitForWindowGone(dialog, 5000);
  });
  EXPECT_EQ(result, kDialogCancelled);
  EXPECT_TRUE(gone);
  EXPECT_EQ(launcher::state.root.top.head, nullptr);
  EXPECT_EQ(launcher::state.root.tempDrive, -1);
}

INSTANTIATE_TEST_SUITE_P(
    WhileIdle, IdleEndings,
    testing::Values(
        IdleEnding{"Cancel", [](HWND dialog) { ClickButton(dialog, IDCANCEL); }},
        IdleEnding{"WindowCloseButton",
                   [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        IdleEnding{"Esc",
                   [](HWND dialog) {
                     PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
                   }}),
    test_support::CaseName());

TEST_F(WelcomeDialog, AnswersTheLaunchersMessageAndComesToTheFront) {
  LRESULT answer = 0, answerToOtherWParam = 1;
  HWND foregroundBefore = nullptr, foregroundAfter = nullptr;
  HWND dialogSeen = nullptr;
  INT_PTR result = Run([&](HWND dialog) {
    dialogSeen = dialog;
    HWND other = CreateWindowExA(0, "Static", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(other);
    foregroundBefore = GetForegroundWindow();
    answerToOtherWParam = SendMessageA(dialog, launcher::state.distributiveMessage, 1, 0);
    answer = SendMessageA(dialog, launcher::state.distributiveMessage, 0, 0);
    foregroundAfter = GetForegroundWindow();
    DestroyWindow(other);
    ClickButton(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, kDialogCancelled);
  EXPECT_EQ(answer, launcher::kLauncherAnswer);
  EXPECT_EQ(answerToOtherWParam, 0);
  EXPECT_NE(foregroundBefore, dialogSeen);
  EXPECT_EQ(foregroundAfter, dialogSeen);
}

TEST_F(WelcomeDialog, EndsAtOnceAsCancelledWhenItsStateCannotBeMade) {
  InterlockedExchange(&failStateAllocation, 1);
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr,
                                   WelcomeDialogProc, RunParameter());
  EXPECT_EQ(InterlockedExchange(&failStateAllocation, 0), 0) << "the state was not allocated";
  EXPECT_EQ(result, kDialogCancelled);
}

TEST_F(WelcomeDialog, EndsAtOnceAsCancelledWithoutARunToBelongTo) {
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr,
                                   WelcomeDialogProc, 0);
  EXPECT_EQ(result, kDialogCancelled);
}

// A hidden top-level window to own the message boxes.
struct OwnerWindow {
  HWND hwnd = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
  ~OwnerWindow() { DestroyWindow(hwnd); }
};

// An error of the interactive run is a box of the launcher's caption with
// the error's text and icon, owned by the window of the step that failed.
TEST(InteractiveErrors, AreABoxWithTheErrorsTextOwnedByTheStepsWindow) {
  struct Case {
    const char* name;
    LauncherError error;
    const char* text;
  };
  const Case cases[] = {
      {"a damaged file", LauncherError::kChecksumIncorrect,
       "Checksum is incorrect.\r\nInstallation file may be corrupted."},
      {"an uncreatable file", LauncherError::kFileNotCreated, "Cannot create temporary file."},
      {"a root in use", LauncherError::kRootInUse, "Cannot create temporary directory."},
  };
  OwnerWindow owner;
  InteractiveMode mode;
  for (const Case& c : cases) {
    DialogAnswerer box("Velandrisca Installation", IDOK);
    mode.ShowError(owner.hwnd, c.error);
    const DialogSeen& seen = box.Result();
    ASSERT_TRUE(seen.found) << c.name;
    EXPECT_EQ(seen.text, c.text) << c.name;
    EXPECT_EQ(seen.owner, owner.hwnd) << c.name;
    EXPECT_EQ(seen.iconId, 0x7F01u) << c.name << ": error icon";
  }
}

}  // namespace
