// MirvoDst.exe on a desktop where a program has stopped answering: the probe
// for a running launcher gives up on that program's window instead of
// waiting for it for ever.
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"
#include "tests/system/end_to_end/thread_window.h"

namespace end_to_end {
namespace {

using namespace test_support;

// The probe gives a window a few seconds; this leaves ample room on top.
constexpr DWORD kShowTimeout = 20000;

TEST(HungWindow, ALauncherStartedBesideAHungWindowStillShowsItsDialog) {
  LauncherRun run;
  HungWindow hung;
  ASSERT_NE(hung.Handle(), nullptr);
  ASSERT_TRUE(run.Start());
  DialogSeen welcome = run.WaitForWelcome(kShowTimeout);
  ASSERT_TRUE(welcome.found) << "the launcher waited for the hung window";
  ClickButton(welcome.window, IDCANCEL);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

TEST(HungWindow, ARunningLauncherIsStillFoundBehindAHungWindow) {
  LauncherRun first;
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(first, &welcome));
  ForegroundThief thief;
  ASSERT_TRUE(ComesToTheFront(thief.Handle()));
  HungWindow hung;
  ASSERT_NE(hung.Handle(), nullptr);
  ASSERT_TRUE(AskedBefore(hung.Handle(), welcome.window)) << "the probe meets the hung one first";

  ASSERT_NO_FATAL_FAILURE(ExpectSecondLauncherYields(first, welcome.window, kShowTimeout));

  ClickButton(welcome.window, IDCANCEL);
  ASSERT_TRUE(first.WaitForExit(15000));
}

}  // namespace
}  // namespace end_to_end
