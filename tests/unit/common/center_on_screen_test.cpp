// The centring rule as a table, and the move of a real window.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/center_on_screen.h"
#include "tests/support/case_name.h"

namespace {

struct CoordinateCase {
  const char* name;
  int screen;
  int size;
  int expected;
};

// A centred row is half the difference, so 1024 and 400 give 624 / 2 = 312, and 401 gives 623 / 2
// = 311. The rows just above the screen size matter most: one pixel too wide must give -1, while
// two or more must give 0, so a plain clamp to zero would fail here.
const CoordinateCase kCoordinateCases[] = {
    {"a narrower window is centred", 1024, 400, 312},
    {"an odd difference truncates toward zero", 1024, 401, 311},
    {"an odd screen with an even window", 768, 300, 234},
    {"a window as wide as the screen starts at 0", 1024, 1024, 0},
    {"a window one pixel wider is pulled back to -1", 1024, 1025, -1},
    {"a window two pixels wider clamps to 0", 1024, 1026, 0},
    {"a much wider window clamps to 0", 768, 3000, 0},
    {"an empty window sits in the middle", 768, 0, 384},
};

TEST(CenterCoordinate, FollowsTheRule) {
  for (const auto& c : kCoordinateCases) {
    EXPECT_EQ(CenterCoordinate(c.screen, c.size), c.expected) << c.name;
  }
}

class PlainWindow {
 public:
  PlainWindow(int width, int height) {
    // The popup style has no caption or sizing border, and the start at 10, 20 matches no expected
    // position in the table, so a centring call that did nothing would fail each row.
    window_ = CreateWindowExA(0, "Static", "center test", WS_POPUP | WS_VISIBLE, 10, 20, width,
                              height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  // Windows lets only the creating thread destroy a window, so the object must die on the thread
  // that made it. Copying is deleted because a second owner would destroy the same handle again.
  ~PlainWindow() { DestroyWindow(window_); }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;
  HWND Handle() const { return window_; }
  RECT Rect() const {
    RECT rect{};
    GetWindowRect(window_, &rect);
    return rect;
  }

 private:
  HWND window_;
};

struct WindowCase {
  const char* name;
  // Added to the screen width, so -624 gives a window of 1024 - 624 = 400 pixels and a left edge
  // of 312.
  int widthOverScreen;   // window width = screen width + this
  int heightOverScreen;  // likewise
  int left, top;         // where the window must be afterwards
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const WindowCase& row, std::ostream* out) { *out << row.name; }

// Positions written out for the tests' 1024 x 768 screen.
const WindowCase kWindowCases[] = {
    {"a small window is centred", -624, -468, 312, 234},
    {"an odd-sized window is centred with truncation", -623, -467, 311, 233},
    {"a window one pixel larger each way goes to -1, -1", 1, 1, -1, -1},
    {"a window two pixels larger each way goes to 0, 0", 2, 2, 0, 0},
    {"one pixel wider but lower", 1, -100, -1, 50},
};

class CenterOnScreenOfSize : public testing::TestWithParam<WindowCase> {};

TEST_P(CenterOnScreenOfSize, MovesTheWindowWithoutResizingIt) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_EQ(screenWidth, 1024) << "the positions are written for the tests' display";
  ASSERT_EQ(screenHeight, 768) << "the positions are written for the tests' display";
  const WindowCase& c = GetParam();
  const int width = screenWidth + c.widthOverScreen;
  const int height = screenHeight + c.heightOverScreen;
  PlainWindow window(width, height);
  ASSERT_NE(window.Handle(), nullptr) << c.name;
  RECT before = window.Rect();
  // The size is checked before the move, so that a window the system had already limited is not
  // blamed on CenterOnScreen.
  ASSERT_EQ(before.right - before.left, width) << c.name << ": the system resized it";
  ASSERT_EQ(before.bottom - before.top, height) << c.name << ": the system resized it";

  CenterOnScreen(window.Handle());

  RECT after = window.Rect();
  EXPECT_EQ(after.left, c.left) << c.name;
  EXPECT_EQ(after.top, c.top) << c.name;
  EXPECT_EQ(after.right - after.left, width) << c.name;
  EXPECT_EQ(after.bottom - after.top, height) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, CenterOnScreenOfSize, testing::ValuesIn(kWindowCases),
                         test_support::CaseName());

TEST(CenterOnScreen, NeitherActivatesNorRaisesTheWindow) {
  // Creation order matters: the window made second starts on top of the first.
  PlainWindow below(200, 100);
  PlainWindow above(200, 100);
  SetForegroundWindow(above.Handle());
  SetActiveWindow(above.Handle());
  ASSERT_EQ(GetActiveWindow(), above.Handle());
  // GW_HWNDNEXT names the next window down, so the two must be direct neighbours. Both conditions
  // are asserted first because the checks after the move only mean something from this starting
  // state.
  ASSERT_EQ(GetWindow(above.Handle(), GW_HWNDNEXT), below.Handle());

  CenterOnScreen(below.Handle());

  EXPECT_EQ(GetActiveWindow(), above.Handle());
  EXPECT_EQ(GetWindow(above.Handle(), GW_HWNDNEXT), below.Handle());
}

}  // namespace
