#pragma once
// Top-level windows of the test program that live on threads of their own,
// for what a launcher's probe meets on a desktop: a program in front, and a
// program that has stopped answering.
#include <windows.h>

#include "tests/support/test_thread.h"
#include "tests/support/window_order.h"

namespace end_to_end {

class ThreadWindow {
 public:
  enum class Kind {
    kForeground,  // takes the foreground and keeps answering
    kHung,        // shown without taking the foreground, then stops reading messages
  };
  explicit ThreadWindow(Kind kind) : kind_(kind), thread_(Run, this) { ready_.Wait(10000); }
  ~ThreadWindow() {
    wake_.Set();
    PostThreadMessageA(thread_.Id(), WM_QUIT, 0, 0);
  }
  ThreadWindow(const ThreadWindow&) = delete;
  ThreadWindow& operator=(const ThreadWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<ThreadWindow*>(param);
    const bool hung = self->kind_ == Kind::kHung;
    self->window_ = CreateWindowExA(0, "Static", hung ? "hung window" : "foreground thief",
                                    WS_POPUP, hung ? 100 : 0, 0, 80, 40, nullptr, nullptr,
                                    GetModuleHandleA(nullptr), nullptr);
    if (hung) {
      // Activating it would make the next foreground change wait for it.
      ShowWindow(self->window_, SW_SHOWNOACTIVATE);
    } else {
      ShowWindow(self->window_, SW_SHOW);
      SetForegroundWindow(self->window_);
    }
    self->ready_.Set();
    // The thread no longer reads its messages until the case ends.
    if (hung) self->wake_.Wait(INFINITE);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    DestroyWindow(self->window_);
    return 0;
  }
  Kind kind_;
  test_support::ManualEvent ready_;
  test_support::ManualEvent wake_;
  HWND window_ = nullptr;
  test_support::OwnThread thread_;
};

// A plain window that takes the foreground from the launcher.
struct ForegroundThief : ThreadWindow {
  ForegroundThief() : ThreadWindow(Kind::kForeground) {}
};

// A visible top-level window whose thread waits on an event instead of
// reading its messages, as a program that has hung does.
struct HungWindow : ThreadWindow {
  HungWindow() : ThreadWindow(Kind::kHung) {}
};

using test_support::AskedBefore;

}  // namespace end_to_end
