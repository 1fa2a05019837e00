// The probe for a running launcher, against hidden windows of this process
// that answer a message of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include "launcher/single_instance.h"

namespace {

UINT ProbeMessage() {
  static UINT message = RegisterWindowMessageA("MIRVO_TEST_PROBE");
  return message;
}

// A hidden top-level window that answers the probe message (and WM_NULL) with
// a fixed value and counts how often it was asked.
class AnsweringWindow {
 public:
  explicit AnsweringWindow(LRESULT answer) : answer_(answer) {
    static ATOM atom = Register();
    window_ = CreateWindowExA(0, MAKEINTATOM(atom), "probe test", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, GetModuleHandleA(nullptr), this);
  }
  ~AnsweringWindow() { DestroyWindow(window_); }
  AnsweringWindow(const AnsweringWindow&) = delete;
  AnsweringWindow& operator=(const AnsweringWindow&) = delete;

  HWND Handle() const { return window_; }
  int asked = 0;
  int askedNull = 0;
  WPARAM lastWParam = 0;
  LPARAM lastLParam = 0;

 private:
  static ATOM Register() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MirvoProbeTestWindow";
    return RegisterClassA(&wc);
  }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<AnsweringWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == ProbeMessage()) {
      ++self->asked;
      self->lastWParam = wParam;
      self->lastLParam = lParam;
      return self->answer_;
    }
    if (self != nullptr && message == WM_NULL) {
      ++self->askedNull;
      return self->answer_;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  LRESULT answer_;
  HWND window_ = nullptr;
};

constexpr LRESULT kExpected = 0x4D495256;

TEST(FindAnsweringWindow, FindsTheWindowThatGivesTheExpectedAnswer) {
  AnsweringWindow other(kExpected + 1);
  AnsweringWindow running(kExpected);
  EXPECT_EQ(FindAnsweringWindow(ProbeMessage(), 7, 9, kExpected), running.Handle());
  EXPECT_EQ(running.asked, 1);
  EXPECT_EQ(running.lastWParam, 7u);
  EXPECT_EQ(running.lastLParam, 9);
}

TEST(FindAnsweringWindow, PassesOverWindowsThatAnswerSomethingElse) {
  AnsweringWindow other(kExpected + 1);
  EXPECT_EQ(FindAnsweringWindow(ProbeMessage(), 0, 0, kExpected), nullptr);
  EXPECT_EQ(other.asked, 1) << "every top-level window is asked, hidden ones too";
}

TEST(FindAnsweringWindow, StopsAtTheFirstAnswer) {
  AnsweringWindow first(kExpected);
  AnsweringWindow second(kExpected);
  HWND found = FindAnsweringWindow(ProbeMessage(), 0, 0, kExpected);
  ASSERT_TRUE(found == first.Handle() || found == second.Handle());
  EXPECT_EQ(first.asked + second.asked, 1);
  EXPECT_EQ((found == first.Handle() ? first : second).asked, 1);
}

TEST(FindAnsweringWindow, RefusesMessageZeroWithoutAsking) {
  AnsweringWindow running(kExpected);
  EXPECT_EQ(FindAnsweringWindow(0, 0, 0, kExpected), nullptr);
  EXPECT_EQ(running.askedNull, 0);
}

TEST(FindAnsweringWindow, RefusesExpectedZeroWithoutAsking) {
  AnsweringWindow silent(0);
  EXPECT_EQ(FindAnsweringWindow(ProbeMessage(), 0, 0, 0), nullptr);
  EXPECT_EQ(silent.asked, 0);
}

}  // namespace
