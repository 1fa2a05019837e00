// The probe for a running launcher, against hidden windows of this process
// that answer a message of the test's own, and the start guard that lets one
// launcher at a time open its dialog (other launchers are played by threads
// of this process: the guard's mutex belongs to a thread).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "launcher/resource_ids.h"
#include "launcher/start/single_instance.h"
#include "launcher/start/start_guard.h"
#include "tests/support/test_thread.h"
#include "tests/support/window_order.h"

namespace {

UINT ProbeMessage() {
  static UINT message = RegisterWindowMessageA("MIRVO_TEST_PROBE");
  return message;
}

// A hidden top-level window that answers the probe message (and WM_NULL) with
// a fixed value and counts how often it was asked.
class AnsweringWindow {
 public:
  explicit AnsweringWindow(LRESULT answer, const char* caption = "probe test") : answer_(answer) {
    static ATOM atom = Register();
    window_ = CreateWindowExA(0, MAKEINTATOM(atom), caption, WS_POPUP, 0, 0, 10, 10, nullptr,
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

// A hidden dialog (the system's dialog class, "#32770") with a caption of the
// case's choice, made from a template in memory, that answers the probe
// message with a fixed value as the launcher's welcome dialog answers its
// own: through DWLP_MSGRESULT.
class AnsweringDialog {
 public:
  explicit AnsweringDialog(LRESULT answer, const char* caption = MIRVO_WELCOME_CAPTION)
      : answer_(answer) {
    // DLGTEMPLATE, then no menu, the default class, the caption, no controls.
    WORD words[96] = {};
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words);
    dialog->style = WS_POPUP | WS_CAPTION;
    dialog->cx = 40;
    dialog->cy = 20;
    WORD* at = words + sizeof(DLGTEMPLATE) / sizeof(WORD);
    *at++ = 0;  // menu
    *at++ = 0;  // class
    MultiByteToWideChar(CP_ACP, 0, caption, -1, reinterpret_cast<WCHAR*>(at),
                        static_cast<int>(words + 96 - at));
    window_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog, nullptr, Proc,
                                         reinterpret_cast<LPARAM>(this));
  }
  ~AnsweringDialog() { DestroyWindow(window_); }
  AnsweringDialog(const AnsweringDialog&) = delete;
  AnsweringDialog& operator=(const AnsweringDialog&) = delete;

  HWND Handle() const { return window_; }
  int asked = 0;

 private:
  static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrA(window, DWLP_USER, lParam);
      return TRUE;
    }
    auto* self = reinterpret_cast<AnsweringDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    if (self != nullptr && message == ProbeMessage()) {
      ++self->asked;
      SetWindowLongPtrA(window, DWLP_MSGRESULT, self->answer_);
      return TRUE;
    }
    return FALSE;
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

// A top-level window on a thread of its own that stops reading its messages
// once the window exists (it waits for an event), as a program that has hung
// does. It would answer the probe like a running launcher if it ever got to
// read it. Created after the windows of a case, it comes first in the Z order
// and so is asked first.
class HungWindow {
 public:
  HungWindow() : thread_(Run, this) { ready_.Wait(10000); }
  ~HungWindow() { wake_.Set(); }
  HungWindow(const HungWindow&) = delete;
  HungWindow& operator=(const HungWindow&) = delete;

  HWND Handle() const { return window_ != nullptr ? window_->Handle() : nullptr; }
  int Asked() const { return window_ != nullptr ? window_->asked : -1; }

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<HungWindow*>(param);
    self->window_.reset(new AnsweringWindow(kExpected));
    self->ready_.Set();
    self->wake_.Wait(INFINITE);
    // Awake again: take what was sent meanwhile, then go.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    self->window_.reset();
    return 0;
  }
  std::unique_ptr<AnsweringWindow> window_;
  test_support::ManualEvent ready_;
  test_support::ManualEvent wake_;
  test_support::OwnThread thread_;
};

// Runs the probe on a thread of its own, so that a probe that never returns
// fails the case instead of holding the whole test program. This thread
// keeps pumping meanwhile: its own windows must be able to answer.
struct ProbeOutcome {
  bool returned = false;
  HWND found = nullptr;
};

ProbeOutcome ProbeFromAnotherThread(DWORD limitMs) {
  struct Job {
    HWND found = nullptr;
    static DWORD WINAPI Run(void* param) {
      auto* job = static_cast<Job*>(param);
      job->found = FindAnsweringWindow(ProbeMessage(), 0, 0, kExpected);
      return 0;
    }
  };
  auto* job = new Job;  // left to a thread that may never return
  HANDLE thread = CreateThread(nullptr, 0, Job::Run, job, 0, nullptr);
  ProbeOutcome outcome;
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= limitMs) break;
    DWORD wait = MsgWaitForMultipleObjects(1, &thread, FALSE, limitMs - elapsed, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) {
      outcome.returned = true;
      outcome.found = job->found;
      delete job;
      break;
    }
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  CloseHandle(thread);
  return outcome;
}

// Well above the probe's time-out per window, well below CTest's.
constexpr DWORD kProbeLimitMs = 30000;

TEST(FindAnsweringWindow, PassesOverAWindowWhoseThreadDoesNotReadItsMessages) {
  AnsweringWindow other(kExpected + 1);
  HungWindow hung;
  ASSERT_NE(hung.Handle(), nullptr);
  ProbeOutcome outcome = ProbeFromAnotherThread(kProbeLimitMs);
  ASSERT_TRUE(outcome.returned) << "the probe waited for the hung window";
  EXPECT_EQ(outcome.found, nullptr) << "a window that did not answer in time does not count";
  EXPECT_EQ(hung.Asked(), 0) << "it never read the probe";
  EXPECT_EQ(other.asked, 1) << "the windows after the hung one are still asked";
}

TEST(FindAnsweringWindow, FindsTheRunningLauncherBehindAHungWindow) {
  AnsweringWindow running(kExpected);
  HungWindow hung;
  ASSERT_NE(hung.Handle(), nullptr);
  ASSERT_TRUE(test_support::AskedBefore(hung.Handle(), running.Handle()));
  ProbeOutcome outcome = ProbeFromAnotherThread(kProbeLimitMs);
  ASSERT_TRUE(outcome.returned) << "the probe waited for the hung window";
  EXPECT_EQ(outcome.found, running.Handle());
  EXPECT_EQ(running.asked, 1);
}

static_assert(kExpected == launcher::kLauncherAnswer, "the windows here answer as a launcher");

// Another launcher that takes the guard on a thread of its own and holds it
// until told what to do: release it, or end without releasing it (as a
// launcher that crashed).
class OtherLauncher {
 public:
  enum class End { kRelease, kAbandon };
  OtherLauncher() : thread_(Run, this) { took_.Wait(10000); }
  ~OtherLauncher() { Finish(End::kRelease); }
  OtherLauncher(const OtherLauncher&) = delete;
  OtherLauncher& operator=(const OtherLauncher&) = delete;

  bool Took() const { return took_guard_; }
  // Tells the thread how to end and waits until it has ended.
  void Finish(End end) {
    if (finished_) return;
    end_ = end;
    go_.Set();
    thread_.Wait(10000);
    finished_ = true;
  }
  // The same, without waiting; `released` is set just before the release.
  void ReleaseSoon() {
    end_ = End::kRelease;
    pause_ = true;
    go_.Set();
  }
  volatile bool released = false;

 private:
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<OtherLauncher*>(param);
    // Left undestroyed when abandoned: its destructor would release.
    auto* guard = new StartGuard;
    self->took_guard_ = guard->TryTake(ProbeMessage());
    self->took_.Set();
    self->go_.Wait(INFINITE);
    if (self->end_ == End::kAbandon) return 0;
    if (self->pause_) Sleep(300);  // the waiting side is meanwhile polling
    self->released = true;
    delete guard;
    return 0;
  }
  test_support::ManualEvent took_;
  test_support::ManualEvent go_;
  volatile bool took_guard_ = false;
  volatile End end_ = End::kRelease;
  volatile bool pause_ = false;
  bool finished_ = false;
  test_support::OwnThread thread_;  // last: it reads all of the above
};

// Every case of the guard probes with the test's own message, so that no
// real launcher of the prefix ever takes a window of this test for its peer.
class StartGuardTest : public testing::Test {
 protected:
  // Another launcher takes the guard and ends without releasing it (as one
  // that crashed).
  static void LeaveAnAbandonedGuard() {
    OtherLauncher crashed;
    ASSERT_TRUE(crashed.Took());
    crashed.Finish(OtherLauncher::End::kAbandon);
  }
};

TEST_F(StartGuardTest, TryTakeRefusesWhileAnotherLauncherHoldsTheGuard) {
  {
    OtherLauncher other;
    ASSERT_TRUE(other.Took());
    StartGuard guard;
    EXPECT_FALSE(guard.TryTake(ProbeMessage()));
    other.Finish(OtherLauncher::End::kRelease);
    EXPECT_TRUE(guard.TryTake(ProbeMessage())) << "free again once released";
    OtherLauncher next;
    EXPECT_FALSE(next.Took()) << "now this one holds it";
    guard.Release();
  }
  OtherLauncher after;
  EXPECT_TRUE(after.Took()) << "Release gave it up";
}

TEST_F(StartGuardTest, AGuardLeftByALauncherThatEndedWithoutReleasingItIsFree) {
  ASSERT_NO_FATAL_FAILURE(LeaveAnAbandonedGuard());
  StartGuard first;
  EXPECT_TRUE(first.TryTake(ProbeMessage()));
  first.Release();
  ASSERT_NO_FATAL_FAILURE(LeaveAnAbandonedGuard());
  StartGuard waiting;
  EXPECT_TRUE(waiting.WaitForTurn(ProbeMessage()));
}

TEST_F(StartGuardTest, WaitForTurnWaitsUntilTheOtherLauncherReleasesIt) {
  AnsweringDialog unrelated(kExpected + 1);
  OtherLauncher other;
  ASSERT_TRUE(other.Took());
  other.ReleaseSoon();
  StartGuard guard;
  EXPECT_TRUE(guard.WaitForTurn(ProbeMessage()));
  EXPECT_TRUE(other.released) << "not before the other one let go";
  EXPECT_GE(unrelated.asked, 1) << "it looked for the other one's dialog meanwhile";
  OtherLauncher next;
  EXPECT_FALSE(next.Took()) << "this launcher holds it while its dialog is open";
}

TEST_F(StartGuardTest, WaitForTurnEndsWhenTheHoldersDialogAnswers) {
  OtherLauncher other;
  ASSERT_TRUE(other.Took());
  AnsweringDialog dialog(kExpected);
  StartGuard guard;
  EXPECT_FALSE(guard.WaitForTurn(ProbeMessage()));
  EXPECT_EQ(dialog.asked, 1);
}

TEST_F(StartGuardTest, ADialogOfALauncherWithoutTheGuardStillAnswers) {
  AnsweringDialog dialog(kExpected);
  StartGuard guard;
  EXPECT_FALSE(guard.WaitForTurn(ProbeMessage()));
  EXPECT_EQ(dialog.asked, 1);
  OtherLauncher next;
  EXPECT_TRUE(next.Took()) << "the guard is not kept by a launcher that ends";
}

// Only a dialog with the welcome dialog's caption can be a launcher. Any
// other window that answers with the launcher's value (a program that
// answers every message with what it was sent, a look-alike of another
// class) is not even asked, let alone believed: the launcher opens its own
// dialog.
struct LookalikeCase {
  const char* name;
  bool dialog;  // of the system's dialog class; else a window of a class of its own
  const char* caption;
  bool believed;
};

const LookalikeCase kLookalikes[] = {
    {"a dialog with the welcome dialog's caption", true, MIRVO_WELCOME_CAPTION, true},
    {"a hidden window of another class with that caption", false, MIRVO_WELCOME_CAPTION, false},
    {"a hidden window of another class and caption", false, "probe test", false},
    {"a dialog with the launcher's box caption", true, "Velandrisca Installation", false},
    {"a dialog whose caption only begins like the welcome dialog's", true,
     MIRVO_WELCOME_CAPTION " (2)", false},
    {"a dialog whose caption differs in letter case", true, "install velandrisca 1.4", false},
};

TEST_F(StartGuardTest, OnlyADialogWithTheWelcomeCaptionIsTakenForARunningLauncher) {
  for (const LookalikeCase& c : kLookalikes) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AnsweringWindow> window;
    std::unique_ptr<AnsweringDialog> dialog;
    if (c.dialog) {
      dialog.reset(new AnsweringDialog(kExpected, c.caption));
      ASSERT_NE(dialog->Handle(), nullptr);
    } else {
      window.reset(new AnsweringWindow(kExpected, c.caption));
      ASSERT_NE(window->Handle(), nullptr);
    }
    StartGuard guard;
    EXPECT_EQ(guard.WaitForTurn(ProbeMessage()), !c.believed);
    EXPECT_EQ(dialog ? dialog->asked : window->asked, c.believed ? 1 : 0);
    guard.Release();
  }
}

}  // namespace
