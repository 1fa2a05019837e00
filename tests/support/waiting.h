#pragma once
// How a test waits for what another thread or process does: for the
// condition itself, polled with a pause, never longer than a time-out. A
// fixed sleep guesses how long the other side takes; a loop without a pause
// takes the core the other side needs; a wait without a time-out hangs the
// program until CTest kills it, without saying what it waited for.
#include <windows.h>

namespace test_support {

// Polls condition() every pollMs until it holds (true) or timeoutMs have
// passed (false). The condition is asked once more at the time-out, so a
// time-out of 0 asks it once.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs, DWORD pollMs = 10) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start >= timeoutMs) return condition();
    Sleep(pollMs);
  }
}

// For a call that blocks this thread and returns only when another thread
// lets it (a modal dialog driven from a second thread). When the owner does
// not end within timeoutMs, the watchdog prints what did not end and ends
// the test program with exit code 3, a failure CTest reports with that line.
class Watchdog {
 public:
  Watchdog(const char* what, DWORD timeoutMs);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static DWORD WINAPI Watch(void* self);
  const char* what_;
  DWORD timeoutMs_;
  HANDLE ended_;
  HANDLE thread_;
};

}  // namespace test_support
