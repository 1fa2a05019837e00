// The setup started and waited for through the launcher's own functions, in
// this process, so that what they open can be counted: every handle the
// launch and the waits take (the setup program's process and thread, the
// job, its port and every process of it) is closed again.
#include <gtest/gtest.h>

#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "launcher/payload/remove_tree.h"
#include "launcher/setup/setup_launch.h"
#include "tests/system/end_to_end/launcher_run.h"
#include "tests/support/data_file_module.h"
#include "tests/support/handle_count.h"

namespace {

BOOL GoOn(void*, ExpandProgress*) { return TRUE; }

// The stand-in distribution expanded into C:\~mirvo.tmp and its silent setup
// run to its end, in a state of its own (no earlier installation, whose
// notice would wait for an answer); the tree is removed after it, as the
// launcher's run removes it.
SetupRunResult ExpandAndRunSilently(HMODULE launcher) {
  end_to_end::LauncherRun state;
  Distributive root;
  if (!BuildDistributiveList(root.top, kDistributiveTop, kDistributiveTopCount)) {
    return SetupRunResult::kNotStarted;
  }
  ExpandProgress progress = {0, 0};
  if (ExpandTree(root.top, "C:\\~mirvo.tmp", launcher, GoOn, nullptr, &progress) !=
      LauncherError::kNone) {
    return SetupRunResult::kNotStarted;
  }
  root.tempDrive = 2;
  SetupRunResult result = RunSetupWithArguments(root, "-s", nullptr, nullptr);
  RemoveTree(root.top, "C:\\~mirvo.tmp");
  if (state.LogLinesStartingWith("engine: finished").size() != 1) return SetupRunResult::kEngineNotFound;
  return result;
}

TEST(SetupLaunch, KeepsNoHandleOfTheSetupOrTheEngine) {
  test_support::DataFileModule launcher(end_to_end::DeliveredLauncher().launcher);
  ASSERT_NE(launcher.Get(), nullptr);
  // The first start of a program costs the platform handles of its own.
  ASSERT_EQ(ExpandAndRunSilently(launcher.Get()), SetupRunResult::kSetupEnded);

  const int before = test_support::OpenHandleCount();
  ASSERT_GT(before, 0) << "the process's handles cannot be counted here";
  ASSERT_EQ(ExpandAndRunSilently(launcher.Get()), SetupRunResult::kSetupEnded);
  ASSERT_EQ(ExpandAndRunSilently(launcher.Get()), SetupRunResult::kSetupEnded);
  EXPECT_EQ(test_support::OpenHandleCount(), before) << "two runs, no handle kept";
  EXPECT_FALSE(test_support::FolderExists("C:\\~mirvo.tmp"));
}

}  // namespace
