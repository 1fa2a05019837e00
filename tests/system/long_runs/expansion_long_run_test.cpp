// A whole expansion of the launcher's own distribution followed by its
// removal, fifty times in one process, as the launcher's code does it: the
// tree built, every file checked and written, the tree removed and released.
// The handle, GDI and USER counts and the private bytes stay flat.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "distributive_totals.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "launcher/payload/remove_tree.h"
#include "tests/support/box_responder.h"
#include "tests/support/resource_counts.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kWarmUpRuns = 3;
constexpr int kRuns = 50;

BOOL GoOn(void* calls, ExpandProgress*) {
  ++*static_cast<int*>(calls);
  return TRUE;
}

TEST(ExpansionLongRun, ExpandAndRemoveTheWholeDistributionFiftyTimes) {
  HMODULE launcher =
      LoadLibraryExA(test_support::BuildPath(test_support::kStandinLauncher).c_str(), nullptr,
                     LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(launcher, nullptr);
  test_support::TempFolder base;
  const std::string root = base.Join("~mirvo.tmp");
  // Any message box would be an expansion error: answered, counted, failed.
  test_support::BoxResponder boxes("Velandrisca Installation", IDOK);

  int failures = 0;
  auto run = [&] {
    DistributiveList top;
    if (!BuildDistributiveList(top, kDistributiveTop, kDistributiveTopCount)) ++failures;
    ExpandProgress progress{};
    int calls = 0;
    if (ExpandTree(top, root.c_str(), launcher, GoOn, &calls, &progress) != LauncherError::kNone)
      ++failures;
    if (progress.filesDone != kDistributiveFileCount ||
        progress.bytesDone != kDistributiveByteCount)
      ++failures;
    if (!RemoveTree(top, root.c_str()) || test_support::FolderExists(root)) ++failures;
  };
  for (int i = 0; i < kWarmUpRuns; ++i) run();
  test_support::ResourceWatch watch;
  DWORD began = GetTickCount();
  for (int i = 0; i < kRuns; ++i) run();
  DWORD took = GetTickCount() - began;
  const test_support::ResourceCounts now = test_support::CountResources();
  printf("long run expansion: %d runs took %lu ms\n", kRuns, took);
  printf("long run expansion: before %s; after %s\n", test_support::Describe(watch.Baseline()).c_str(),
         test_support::Describe(now).c_str());
  EXPECT_EQ(test_support::Growth(watch.Baseline(), now, test_support::kLongRunAllowance), "");
  boxes.Stop();
  EXPECT_EQ(failures, 0) << "runs that did not expand and remove the whole tree";
  EXPECT_EQ(boxes.Answered(), 0) << "an expansion error was shown: " << boxes.Texts()[0];
  FreeLibrary(launcher);
}

}  // namespace
