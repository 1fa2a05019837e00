// The one dialog reader of the tests (tests/support/dialog_answerer.h): the
// verdicts on every box the product shows rest on what it reads, so it is
// shown a box whose every part is known.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/dialog_answerer.h"
#include "tests/support/waiting.h"

namespace {

using namespace test_support;

constexpr const char kCaption[] = "Dialog reader case";

// A question box shown on a thread of its own until it is answered.
class ShownBox {
 public:
  ShownBox()
      : thread_([this] {
          answer_ = MessageBoxA(nullptr, "Is this the text?", kCaption,
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        }) {}
  ~ShownBox() { Answer(); }
  int Answer() {
    Watchdog watchdog("the box of the dialog reader's case", 30000);
    if (thread_.joinable()) thread_.join();
    return answer_;
  }

 private:
  int answer_ = 0;
  std::thread thread_;
};

TEST(DialogReader, ReadsABoxWithItsTextButtonsDefaultAndIcon) {
  ShownBox box;
  DialogSeen seen = WaitForDialog(kCaption);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "Is this the text?");
  EXPECT_EQ(seen.statics, std::vector<std::string>{"Is this the text?"});
  ASSERT_EQ(seen.buttons.size(), 2u);
  EXPECT_TRUE(seen.HasButton(IDYES));
  EXPECT_TRUE(seen.HasButton(IDNO));
  ASSERT_NE(seen.DefaultButton(), nullptr);
  EXPECT_EQ(seen.DefaultButton()->id, IDNO);
  EXPECT_EQ(seen.iconId, 0x7F02u) << "IDI_QUESTION";
  EXPECT_EQ(seen.owner, nullptr);
  EXPECT_GT(seen.rect.right - seen.rect.left, 0);

  EXPECT_EQ(DescribeDialog(seen.window, IconLookup::kNone).iconId, 0u)
      << "the icon is asked for only when wanted";
  ClickButton(seen.window, IDYES);
  EXPECT_TRUE(WaitForWindowGone(seen.window));
  EXPECT_EQ(box.Answer(), IDYES) << "the click is the button's";
}

TEST(DialogReader, FindsADialogOnlyOfTheProcessAsked) {
  ShownBox box;
  ASSERT_TRUE(WaitForDialog(kCaption).found);
  EXPECT_EQ(DialogsWithCaption(kCaption, GetCurrentProcessId()).size(), 1u);
  // Process ids are multiples of 4: 2 is nobody's.
  EXPECT_EQ(DialogsWithCaption(kCaption, 2), std::vector<HWND>{});
  EXPECT_FALSE(WaitForDialog(kCaption, 100, 2).found);
  DialogSeen seen = WaitForDialog(kCaption, 15000, GetCurrentProcessId(), IconLookup::kNone);
  ASSERT_TRUE(seen.found);
  ClickButton(seen.window, IDNO);
  EXPECT_EQ(box.Answer(), IDNO);
}

TEST(DialogReader, SeesNoHiddenDialogAndNoOtherCaption) {
  HWND hidden = CreateWindowExA(0, "#32770", kCaption, WS_POPUP | WS_CAPTION, 0, 0, 100, 100,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(DialogsWithCaption(kCaption), std::vector<HWND>{}) << "not shown";
  EXPECT_FALSE(WaitForDialog(kCaption, 100).found);
  ShowWindow(hidden, SW_SHOWNOACTIVATE);
  EXPECT_EQ(DialogsWithCaption(kCaption), std::vector<HWND>{hidden});
  EXPECT_EQ(DialogsWithCaption("Dialog reader"), std::vector<HWND>{}) << "the whole caption";
  DestroyWindow(hidden);
}

}  // namespace
