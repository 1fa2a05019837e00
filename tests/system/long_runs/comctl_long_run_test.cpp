// _InstallComctl32dll@12 many times in one process with an old system
// library (4.71, set up by the private prefix): every call shows its dialog,
// starts the updater stand-in (which changes nothing and ends at once), waits
// for it and reads the version again. This program never loads comctl32
// itself: the fake stands in system32 and is what the process would get.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "tests/support/resource_counts.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/extension_library.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::SetupExtensionCall;

constexpr int kWarmUpCalls = 10;
// Each call creates and destroys the dialog and starts a process: 35 ms a
// call under Wine (100 calls took 3.4 s), so a thousand would take 35 s per
// family; 300 (~11 s) still show a per-call leak of one handle as 300.
constexpr int kCalls = 300;

TEST(ComctlLongRun, InstallComctlWithAnOldLibraryShowsItsDialogAndRunsTheUpdaterEachTime) {
  test_support::TempFolder folder;
  const std::string library = folder.Join("VlInst.dll");
  ASSERT_TRUE(
      CopyFileA(test_support::BuildPath("dist/VlInst.dll").c_str(), library.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(test_support::BuildPath("standins/comupd/40comupd.exe").c_str(),
                        folder.Join("40comupd.exe").c_str(), FALSE));
  const std::string log = folder.Join("updater.log");
  SetEnvironmentVariableA("MIRVO_COMUPD_LOG", log.c_str());
  HMODULE module = LoadLibraryA(library.c_str());
  ASSERT_NE(module, nullptr);
  auto install =
      reinterpret_cast<SetupExtensionCall>(GetProcAddress(module, "_InstallComctl32dll@12"));
  ASSERT_NE(install, nullptr);
  HWND host = CreateWindowA("STATIC", "Setup host", WS_OVERLAPPED, 0, 0, 100, 50, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(host, nullptr);

  test_support::DialogRecorder dialogs(kWarmUpCalls + kCalls);
  int failures = 0;
  for (int i = 0; i < kWarmUpCalls; ++i) failures += install(host, nullptr, nullptr) != 1;
  test_support::ResourceWatch watch;
  DWORD began = GetTickCount();
  for (int i = 0; i < kCalls; ++i) failures += install(host, nullptr, nullptr) != 1;
  DWORD took = GetTickCount() - began;
  const test_support::ResourceCounts now = test_support::CountResources();
  printf("long run Common Controls update: %d calls took %lu ms\n", kCalls, took);
  printf("long run Common Controls update: before %s; after %s\n",
         test_support::Describe(watch.Baseline()).c_str(), test_support::Describe(now).c_str());
  EXPECT_EQ(test_support::Growth(watch.Baseline(), now, test_support::kLongRunAllowance), "");
  EXPECT_EQ(failures, 0) << "calls that did not report the library still old";
  EXPECT_EQ(dialogs.Created().size(), static_cast<size_t>(kWarmUpCalls + kCalls))
      << "one dialog per call";
  std::string starts;
  ASSERT_TRUE(test_support::ReadFileBytes(log, &starts));
  int commands = 0;
  for (size_t at = starts.find("command="); at != std::string::npos;
       at = starts.find("command=", at + 1))
    ++commands;
  EXPECT_EQ(commands, kWarmUpCalls + kCalls) << "one updater start per call";

  DestroyWindow(host);
  FreeLibrary(module);
  SetEnvironmentVariableA("MIRVO_COMUPD_LOG", nullptr);
}

}  // namespace
