// What counts as a request to end an unattended run.
#include <windows.h>

#include <gtest/gtest.h>

#include "launcher/unattended/interrupt.h"
#include "tests/support/case_name.h"

namespace {

struct PostedCase {
  const char* name;
  UINT message;
  bool interrupts;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const PostedCase& row, std::ostream* out) { *out << row.name; }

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
