// A second MirvoDst.exe started while the first one runs.
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"
#include "tests/system/end_to_end/thread_window.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

TEST(SecondLauncher, EndsSilentlyWhileTheFirstShowsItsDialogWhichComesToTheFront) {
  LauncherRun first;
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(first, &welcome));
  ForegroundThief thief;
  ASSERT_TRUE(ComesToTheFront(thief.Handle()));

  ASSERT_NO_FATAL_FAILURE(ExpectSecondLauncherYields(first, welcome.window, 15000));

  ClickButton(welcome.window, IDCANCEL);
  ASSERT_TRUE(first.WaitForExit(15000));
  EXPECT_FALSE(FolderExists(first.TempRoot()));
}

TEST(SecondLauncher, OpensItsOwnDialogWhileTheFirstWaitsForTheEngine) {
  LauncherRun first;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheHeldEngine(first, kSetupTimeout));
  ASSERT_TRUE(first.Running());

  ChildProcess second;
  ASSERT_TRUE(second.Start(DeliveredLauncher().launcher));
  DialogSeen secondWelcome = WaitForDialogOfProcess(kWelcomeCaption, second.Id());
  ASSERT_TRUE(secondWelcome.found) << "the waiting launcher has no dialog left to answer";
  ClickButton(secondWelcome.window, IDCANCEL);
  ASSERT_TRUE(second.Wait(15000));

  first.ReleaseEngine();
  ASSERT_TRUE(first.WaitForExit(kSetupTimeout));
  EXPECT_FALSE(FolderExists(first.TempRoot()));
}

}  // namespace
}  // namespace end_to_end
