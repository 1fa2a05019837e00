#include "tests/support/waiting.h"

#include <stdio.h>

namespace test_support {

Watchdog::Watchdog(const char* what, DWORD timeoutMs)
    : what_(what), timeoutMs_(timeoutMs), ended_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      thread_(CreateThread(nullptr, 0, Watch, this, 0, nullptr)) {}

Watchdog::~Watchdog() {
  SetEvent(ended_);
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  CloseHandle(ended_);
}

DWORD WINAPI Watchdog::Watch(void* param) {
  auto* self = static_cast<Watchdog*>(param);
  if (WaitForSingleObject(self->ended_, self->timeoutMs_) == WAIT_OBJECT_0) return 0;
  printf("[ watchdog ] %s did not end within %lu ms: the test program ends here\n", self->what_,
         static_cast<unsigned long>(self->timeoutMs_));
  fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 3);
  return 0;
}

}  // namespace test_support
