// Common main of the test programs: no error dialogs of the system may stop an
// unattended run, and a program that runs into its CTest time-out says first
// which case it was in.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// CTest ends a program at its time-out without a word from it. A little
// before that (MIRVO_TEST_TIMEOUT, the time-out in seconds, set by
// mirvo_add_wine_test), this thread prints the case that is running and
// what it has printed last is then the case's own; CTest still ends the
// program, and test.sh still retries a time-out once (Wine has been seen
// to hang a process at its exit, after which no thread of it runs).
DWORD WINAPI WatchTheTimeOut(void* param) {
  const DWORD seconds = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(param));
  const DWORD margin = seconds / 10 > 10 ? seconds / 10 : 10;
  if (seconds <= margin) return 0;
  Sleep((seconds - margin) * 1000);
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  printf("[ watchdog ] %lu s of the program's %lu s are gone, in %s%s%s: a wait there has no "
         "time-out of its own, or its time-outs add up to more than the program has\n",
         static_cast<unsigned long>(seconds - margin), static_cast<unsigned long>(seconds),
         test != nullptr ? test->test_suite_name() : "no case (before or after the cases)",
         test != nullptr ? "." : "", test != nullptr ? test->name() : "");
  fflush(stdout);
  return 0;
}

void StartTimeOutWatch() {
  char value[16] = {};
  DWORD n = GetEnvironmentVariableA("MIRVO_TEST_TIMEOUT", value, sizeof value);
  if (n == 0 || n >= sizeof value) return;
  const unsigned long seconds = strtoul(value, nullptr, 10);
  if (seconds == 0) return;
  HANDLE thread = CreateThread(nullptr, 0, WatchTheTimeOut,
                               reinterpret_cast<void*>(static_cast<UINT_PTR>(seconds)), 0, nullptr);
  if (thread != nullptr) CloseHandle(thread);
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  StartTimeOutWatch();
  return RUN_ALL_TESTS();
}
