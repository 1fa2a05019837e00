// A second Next reaching the dialog while the no-space question is open
// (posted by automation or another program): the question's own message
// loop dispatches it. Runs in a prefix whose only fixed drive is a small C:
// (see small_drive_prefix.sh), so that the question is asked, and expands
// the launcher's embedded files (read from the delivered MirvoDst.exe).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "launcher/payload/distributive.h"
#include "launcher/temp_root/drive_choice.h"
#include "launcher/run/run_state.h"
#include "launcher/payload/remove_tree.h"
#include "launcher/interactive/interactive_mode.h"
#include "launcher/interactive/welcome_dialog.h"
#include "tests/support/case_name.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/distribution_listing.h"
#include "tests/support/launcher_texts.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"
#include "tests/support/waiting.h"

using namespace test_support;

namespace {

constexpr const char kTempRoot[] = "C:\\~mirvo.tmp";
const std::string kLauncher = std::string("Y:\\") + test_support::kStandinLauncher;
constexpr const char kDistribution[] = "Y:\\standin-distribution";
constexpr unsigned kProgressRange = 10000;
// Posted after the second Nexts: once the dialog's thread takes it from its
// queue, every message posted before it has been dispatched.
constexpr UINT kMarker = WM_APP + 0x4d;

// What the hooks of the dialog's thread saw.
HANDLE markerTaken = nullptr;
std::vector<unsigned> positions;  // every position sent to the progress bar

LRESULT CALLBACK WatchQueue(int code, WPARAM wParam, LPARAM lParam) {
  auto* message = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && message->message == kMarker) {
    SetEvent(markerTaken);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WatchProgress(int code, WPARAM wParam, LPARAM lParam) {
  auto* sent = reinterpret_cast<CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == PBM_SETPOS && GetDlgCtrlID(sent->hwnd) == 1001) {
    positions.push_back(static_cast<unsigned>(sent->wParam));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct QuestionScan {
  DWORD process;
  bool shownOnly;
  std::vector<HWND> boxes;  // top of the Z order first
};

BOOL CALLBACK CollectBox(HWND window, LPARAM param) {
  auto* scan = reinterpret_cast<QuestionScan*>(param);
  char cls[16] = {};
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  GetClassNameA(window, cls, sizeof cls);
  if (process == scan->process && lstrcmpA(cls, "#32770") == 0 &&
      (!scan->shownOnly || IsWindowVisible(window)) && WindowText(window) == test_support::kLauncherCaption) {
    scan->boxes.push_back(window);
  }
  return TRUE;
}

// The launcher's message boxes now shown, the newest (innermost) first.
std::vector<HWND> OpenBoxes() {
  QuestionScan scan{GetCurrentProcessId(), true, {}};
  EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&scan));
  return scan.boxes;
}

// The launcher's message boxes made so far, shown or not: a box is made, with
// its caption, before its own message loop runs, and shown only once that
// loop finds its queue empty.
size_t BoxesMade() {
  QuestionScan scan{GetCurrentProcessId(), false, {}};
  EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&scan));
  return scan.boxes.size();
}

std::string BoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

// Listed files missing under the root or not byte-identical.
std::vector<std::string> ExpansionDifferences() {
  return ExpandedDifferences(kTempRoot, kDistribution, ReadListing(kDistribution));
}

size_t TopNodes() {
  size_t count = 0;
  for (const DistributiveNode* node = launcher::state.root.top.head; node; node = node->next) ++count;
  return count;
}

// Expansions the progress bar showed: the positions of one expansion never
// go down.
int ExpansionsShown() {
  if (positions.empty()) return 0;
  int expansions = 1;
  for (size_t i = 1; i < positions.size(); ++i)
    if (positions[i] < positions[i - 1]) ++expansions;
  return expansions;
}

struct AnswerOrder {
  const char* name;
  int first;   // to the newest question box open
  int second;  // to the next one, and to any after it
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const AnswerOrder& row, std::ostream* out) { *out << row.name; }


class NextReentry : public testing::TestWithParam<AnswerOrder> {
 protected:
  static void SetUpTestSuite() {
    InitCommonControls();
    launcher::state.module = LoadLibraryExA(kLauncher.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    launcher::state.distributiveMessage = RegisterWindowMessageA("MIRVOMSG_DST");
    markerTaken = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }

  void SetUp() override {
    ASSERT_NE(launcher::state.module, nullptr) << kLauncher;
    ASSERT_EQ(ChooseTempDrive(), -1) << "the prefix must have no drive with room";
    RemoveFolderTree(kTempRoot);
    ResetRoot();
  }
  void TearDown() override {
    RemoveFolderTree(kTempRoot);
    ResetRoot();
  }
  static void ResetRoot() {
    DestroyDistributiveList(launcher::state.root.top);
    launcher::state.root.tempDrive = -1;
    positions.clear();
  }
};

TEST_P(NextReentry, ASecondNextWhileTheQuestionIsOpenDoesNothing) {
  const AnswerOrder& order = GetParam();
  size_t boxesWhenMarkerTaken = 0;
  std::vector<std::string> boxesAnswered;
  bool markerSeen = false;

  std::thread driver([&] {
    DialogSeen welcome = WaitForDialog(kWelcomeCaption);
    if (!welcome.found) return;
    ClickButton(welcome.window, IDOK);
    if (!WaitUntil([] { return !OpenBoxes().empty(); }, 15000)) return;
    PostMessageA(welcome.window, WM_COMMAND, IDOK, 0);
    PostMessageA(welcome.window, WM_COMMAND, IDOK, 0);
    PostMessageA(welcome.window, kMarker, 0, 0);
    markerSeen = WaitForSingleObject(markerTaken, 15000) == WAIT_OBJECT_0;
    boxesWhenMarkerTaken = BoxesMade();
    // Answer every box until the dialog is gone, the newest first.
    WaitUntil(
        [&] {
          if (!IsWindow(welcome.window)) return true;
          std::vector<HWND> boxes = OpenBoxes();
          if (!boxes.empty()) {
            boxesAnswered.push_back(BoxText(boxes.front()));
            ClickButton(boxes.front(), boxesAnswered.size() == 1 ? order.first : order.second);
            WaitForWindowGone(boxes.front(), 5000);
          }
          return false;
        },
        60000);
  });
  HHOOK queueHook = SetWindowsHookExA(WH_GETMESSAGE, WatchQueue, nullptr, GetCurrentThreadId());
  HHOOK sentHook = SetWindowsHookExA(WH_CALLWNDPROC, WatchProgress, nullptr, GetCurrentThreadId());
  INT_PTR result;
  {
    Watchdog watchdog("the welcome dialog with its question", 90000);
    InteractiveMode mode;
    const WelcomeDialogRun run = mode.DialogRun(launcher::state);
    result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr,
                             WelcomeDialogProc, reinterpret_cast<LPARAM>(&run));
  }
  UnhookWindowsHookEx(sentHook);
  UnhookWindowsHookEx(queueHook);
  driver.join();

  EXPECT_TRUE(markerSeen);
  EXPECT_EQ(boxesWhenMarkerTaken, 1u) << "only the first Next asks";
  EXPECT_EQ(boxesAnswered, std::vector<std::string>{test_support::kNoSpaceQuestion});
  EXPECT_EQ(TopNodes(), 4u) << "the tree was built once";
  EXPECT_LE(ExpansionsShown(), 1) << "at most one expansion";
  unsigned highest = 0;
  for (unsigned position : positions) highest = position > highest ? position : highest;
  EXPECT_LE(highest, kProgressRange) << "the counters never pass the totals";

  if (order.first == IDOK) {
    EXPECT_EQ(result, kDialogExpanded);
    EXPECT_EQ(launcher::state.root.tempDrive, 2);
    EXPECT_EQ(ExpansionsShown(), 1);
    EXPECT_EQ(ExpansionDifferences(), std::vector<std::string>{});
    EXPECT_TRUE(RemoveTree(launcher::state.root.top, kTempRoot));
  } else {
    EXPECT_EQ(result, kDialogCancelled);
    EXPECT_EQ(launcher::state.root.tempDrive, -1);
  }
  if (result == kDialogCancelled) {
    EXPECT_FALSE(FolderExists(kTempRoot)) << "nothing is left when the dialog ends with 2";
  }
}

INSTANTIATE_TEST_SUITE_P(
    AnswerOrders, NextReentry,
    testing::Values(AnswerOrder{"OK then OK", IDOK, IDOK},
                    AnswerOrder{"OK then Cancel", IDOK, IDCANCEL},
                    AnswerOrder{"Cancel then OK", IDCANCEL, IDOK},
                    AnswerOrder{"Cancel then Cancel", IDCANCEL, IDCANCEL}),
    test_support::CaseName());

}  // namespace
