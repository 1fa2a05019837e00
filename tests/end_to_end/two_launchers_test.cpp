// A second MirvoDst.exe started while the first one runs.
#include <gtest/gtest.h>

#include "tests/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

// A plain window that takes the foreground from the launcher. It lives on a
// thread of its own that keeps answering: the second launcher's probe sends
// to every top-level window and waits for each answer.
class ForegroundThief {
 public:
  ForegroundThief() {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    WaitForSingleObject(ready_, 10000);
  }
  ~ForegroundThief() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  ForegroundThief(const ForegroundThief&) = delete;
  ForegroundThief& operator=(const ForegroundThief&) = delete;
  HWND Handle() const { return window_; }

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<ForegroundThief*>(param);
    self->window_ = CreateWindowExA(0, "Static", "foreground thief", WS_POPUP | WS_VISIBLE, 0, 0,
                                    80, 40, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(self->window_);
    SetEvent(self->ready_);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(self->window_);
    return 0;
  }
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HWND window_ = nullptr;
};

TEST(SecondLauncher, EndsSilentlyWhileTheFirstShowsItsDialogWhichComesToTheFront) {
  LauncherRun first;
  ASSERT_TRUE(first.Start());
  DialogSeen welcome = first.WaitForWelcome();
  ASSERT_TRUE(welcome.found);
  ForegroundThief thief;
  ASSERT_EQ(GetForegroundWindow(), thief.Handle());

  ChildProcess second;
  ASSERT_TRUE(second.Start(DeliveredLauncher().launcher));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(second.Wait(15000, &exitCode)) << "the second launcher ends by itself";
  EXPECT_EQ(exitCode, 0u);

  EXPECT_EQ(DialogsWithCaption(kWelcomeCaption), std::vector<HWND>{welcome.window})
      << "only the first launcher's dialog";
  EXPECT_EQ(DialogsWithCaption(kLauncherCaption), std::vector<HWND>{}) << "and no message";
  EXPECT_EQ(GetForegroundWindow(), welcome.window);
  EXPECT_TRUE(first.Running());

  ClickButton(welcome.window, IDCANCEL);
  ASSERT_TRUE(first.WaitForExit(15000));
  EXPECT_FALSE(FolderExists(first.TempRoot()));
}

TEST(SecondLauncher, OpensItsOwnDialogWhileTheFirstWaitsForTheEngine) {
  LauncherRun first;
  first.HoldEngine();
  ASSERT_TRUE(first.Start());
  DialogSeen welcome = first.WaitForWelcome();
  ASSERT_TRUE(welcome.found);
  ClickButton(welcome.window, IDOK);
  ASSERT_NE(first.WaitForEngineWindow(kSetupTimeout), nullptr);
  ASSERT_TRUE(WaitForWindowGone(welcome.window));
  ASSERT_TRUE(first.Running());

  ChildProcess second;
  ASSERT_TRUE(second.Start(DeliveredLauncher().launcher));
  DialogSeen secondWelcome = WaitForDialogOfProcess(kWelcomeCaption, second.Id());
  ASSERT_TRUE(secondWelcome.found) << "the waiting launcher has no dialog left to answer";
  ClickButton(secondWelcome.window, IDCANCEL);
  ASSERT_TRUE(second.Wait(15000));

  first.ReleaseEngine();
  ASSERT_TRUE(first.WaitForExit(kSetupTimeout));
  EXPECT_FALSE(FolderExists(first.TempRoot()));
}

}  // namespace
}  // namespace end_to_end
