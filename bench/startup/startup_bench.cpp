// Start-up time of the launcher: from its process start to its welcome
// dialog shown, against a minimal program that shows the same dialog
// template (startup_floor.cpp), taken in turn, with no other top-level window
// of this session and with 200 of them (the launcher looks at every top-level
// window for another launcher's dialog before it opens its own).
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "bench/support/bench_measure.h"
#include "launcher/resource_ids.h"
#include "launcher/run/run_state.h"
#include "launcher/start/single_instance.h"
#include "tests/support/launcher_texts.h"
#include "tests/support/process_tools.h"
#include "tests/support/window_search.h"

namespace {

constexpr int kRounds = 15;
constexpr int kOtherWindows = 200;
constexpr DWORD kShowTimeoutMs = 20000;

// The welcome dialog, shown.
bool IsShownDialog(HWND window) {
  if (!IsWindowVisible(window)) return false;
  char text[64] = {};
  GetWindowTextA(window, text, sizeof text);
  return lstrcmpA(text, test_support::kWelcomeCaption) == 0;
}

// Starts the program, waits until its dialog is shown, then cancels it.
// The seconds from the start to the dialog shown (a large figure when it
// never showed).
double TimeToDialog(const std::string& program) {
  test_support::ChildProcess child;
  const double started = bench::Now();
  if (!child.Start("\"" + program + "\"")) return 1e9;
  HWND dialog = nullptr;
  const DWORD deadline = GetTickCount() + kShowTimeoutMs;
  while (dialog == nullptr && static_cast<LONG>(deadline - GetTickCount()) > 0) {
    dialog = test_support::TopLevelWindowOf(child.Id(), IsShownDialog);
    if (dialog == nullptr) Sleep(1);
  }
  const double shown = bench::Now();
  if (dialog != nullptr) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  child.Wait(10000);
  return dialog != nullptr ? shown - started : 1e9;
}

// Top-level windows of a thread of this program that answers every message
// at once, as the desktop's other programs do.
class OtherWindows {
 public:
  explicit OtherWindows(int count) : count_(count) {
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &threadId_);
    WaitForSingleObject(ready_, 10000);
  }
  ~OtherWindows() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    CloseHandle(ready_);
  }
  OtherWindows(const OtherWindows&) = delete;
  OtherWindows& operator=(const OtherWindows&) = delete;

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<OtherWindows*>(param);
    std::vector<HWND> windows;
    for (int i = 0; i < self->count_; ++i) {
      windows.push_back(CreateWindowExA(0, "STATIC", "another program", WS_OVERLAPPED, 0, 0, 10,
                                        10, nullptr, nullptr, nullptr, nullptr));
    }
    SetEvent(self->ready_);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    for (HWND window : windows) DestroyWindow(window);
    return 0;
  }

  int count_;
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
};

// goal: the highest ratio to the floor that meets it.
void Measure(const std::string& launcher, const std::string& floor, int otherWindows,
             double goal) {
  TimeToDialog(launcher);  // warm: the first start of a program loads what it needs
  TimeToDialog(floor);
  // In turn, as bench::Alternate does, but timing the start-up alone rather
  // than the whole start and end of the program.
  std::vector<double> figure, anchor;
  for (int round = 0; round < kRounds; ++round) {
    figure.push_back(TimeToDialog(launcher) * 1000);
    anchor.push_back(TimeToDialog(floor) * 1000);
  }
  bench::Measure m;
  m.measure = "start-up to the welcome dialog, " + std::to_string(otherWindows) +
              " other top-level windows";
  char goalText[48];
  snprintf(goalText, sizeof goalText, "at most %.1fx the floor", goal);
  m.goal = goalText;
  m.unit = "ms";
  m.anchor = "a program showing the same dialog template";
  m.atLeast = false;
  m.limit = goal;
  bench::Report(m, figure, anchor);
}

// The probe alone, in this process, among the other windows: as the launcher
// asks (dialogs with the welcome caption) and as it asked before (every
// window). Medians of a few calls, in ms.
void NoteProbe(int otherWindows) {
  const UINT message = RegisterWindowMessageA("MIRVOMSG_DST");
  using launcher::kLauncherAnswer;
  std::vector<double> dialogs, every;
  for (int round = 0; round < 5; ++round) {
    double start = bench::Now();
    FindAnsweringWindowOf("#32770", MIRVO_WELCOME_CAPTION, message, 0, 0, kLauncherAnswer);
    dialogs.push_back((bench::Now() - start) * 1000);
    start = bench::Now();
    FindAnsweringWindow(message, 0, 0, kLauncherAnswer);
    every.push_back((bench::Now() - start) * 1000);
  }
  bench::Note("start-up: the probe with %d other top-level windows: %.3f ms asking the dialogs "
              "with the welcome caption, %.3f ms asking every window",
              otherWindows, bench::Median(dialogs), bench::Median(every));
}

}  // namespace

int main() {
  const std::string launcher = test_support::BuildPath(test_support::kStandinLauncher);
  const std::string floor = test_support::ModuleFolder() + "\\startup_floor.exe";
  Measure(launcher, floor, 0, 1.5);
  // The probe asks only dialogs with the welcome caption, so other windows
  // add no more than reading their class.
  OtherWindows others(kOtherWindows);
  NoteProbe(kOtherWindows);
  Measure(launcher, floor, kOtherWindows, 1.1);
  return 0;
}
