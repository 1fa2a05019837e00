// Each export of VlInst.dll called many times in one process, as a setup
// engine that ran setups back to back would: the handle, GDI and USER counts
// and the private bytes stay flat. The boxes are answered by a responder
// thread; the runner and the started programs are stand-ins that answer at
// once.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unit/extension/migration/migration_test_fixture.h"
#include "tests/support/box_responder.h"
#include "tests/support/resource_counts.h"
#include "tests/support/extension_library.h"
#include "tests/support/process_tools.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_thread.h"
#include "tests/support/text_association.h"
#include "tests/support/waiting.h"

namespace {

using test_support::Allowance;
using test_support::ResourceWatch;

constexpr char kCaption[] = "Velandrisca Setup";
constexpr char kProductKey[] = "SOFTWARE\\Zorvane Software\\Velandrisca";
constexpr char kAppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";

// Calls before the baseline: first calls load libraries, fill caches and grow
// heaps once.
constexpr int kWarmUpCalls = 20;
constexpr int kCalls = 1000;
// Lower counts, where a thousand real calls would take most of a minute or
// more per family under Wine (each chosen to take about 10 s):
// - each message box costs about 50 ms of Wine's window work alone (50 boxes
//   answered from inside their own thread took 2.7 s; 250 calls of the check
//   with its box took 12 s), so the check that shows one runs 200 times; the
//   same export without its box runs the full thousand;
// - each call of the last export starts three programs, two of them waited
//   for until idle (100 calls took 8 to 15 s);
// - setting a whole 1.1 installation up again before each migration costs
//   the test about 70 ms, so that case runs 50 times; the migration repeated
//   on its own result runs the full thousand.
// A per-call leak of one handle still grows the count by 50 or more.
constexpr int kBoxedCalls = 200;
constexpr int kStartCalls = 100;
constexpr int kFreshMigrationCalls = 50;
// How long the started programs may take to log their starts (a loaded
// machine has been seen to need seconds for the shell's last viewer).
constexpr DWORD kStartsTimeout = 60000;

void ExpectFlat(const ResourceWatch& watch, const char* what,
                Allowance allowance = test_support::kLongRunAllowance) {
  const test_support::ResourceCounts now = test_support::CountResources();
  // For the record of what a run measured.
  printf("long run %s: before %s; after %s\n", what, test_support::Describe(watch.Baseline()).c_str(),
         test_support::Describe(now).c_str());
  EXPECT_EQ(test_support::Growth(watch.Baseline(), now, allowance), "") << what;
}

class ExportLongRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(library_.Module(), nullptr);
    ASSERT_EQ(FindWindowA("MirvoRunMainWnd", nullptr), nullptr)
        << "a runner is left from elsewhere";
    ASSERT_EQ(FindWindowA("MirvoMasterWindow", nullptr), nullptr);
  }
  test_support::SetupExtensionCall Export(const char* name) {
    test_support::SetupExtensionCall call = library_.Export(name);
    EXPECT_NE(call, nullptr) << name;
    return call;
  }
  test_support::ExtensionLibrary library_;
};

TEST_F(ExportLongRun, CheckBeforeInstallFindingNothing) {
  test_support::RegistryFixture registry{{HKEY_LOCAL_MACHINE, kProductKey},
                                         {HKEY_LOCAL_MACHINE, kAppPathKey}};
  // Product keys that are searched to the end without a match.
  for (const char* name : {"General", "2.0", "0.9"})
    ASSERT_TRUE(
        test_support::RegCreatePath(HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\" + name));
  test_support::SetupExtensionCall check = Export("_CheckVelandriscaBeforeInstall@12");
  ASSERT_NE(check, nullptr);
  test_support::BoxResponder boxes(kCaption, IDOK);
  int failures = 0;
  auto call = [&] {
    int value = -1;
    char folder[260];
    folder[0] = 'x';
    if (check(nullptr, &value, folder) != 0 || value != 0 || folder[0] != '\0') ++failures;
  };
  for (int i = 0; i < kWarmUpCalls; ++i) call();
  ResourceWatch watch;
  for (int i = 0; i < kCalls; ++i) call();
  ExpectFlat(watch, "check without an earlier installation");
  boxes.Stop();
  EXPECT_EQ(failures, 0) << "calls that did not report no installation";
  EXPECT_EQ(boxes.Answered(), 0) << "a box was shown";
}

TEST_F(ExportLongRun, CheckBeforeInstallWithItsBoxAnswered) {
  test_support::RegistryFixture registry{{HKEY_LOCAL_MACHINE, kProductKey},
                                         {HKEY_LOCAL_MACHINE, kAppPathKey}};
  ASSERT_TRUE(test_support::RegCreatePath(HKEY_LOCAL_MACHINE, std::string(kProductKey) + "\\1.4"));
  ASSERT_TRUE(test_support::RegSetString(HKEY_LOCAL_MACHINE, kAppPathKey, "Path", "D:\\Album"));
  test_support::SetupExtensionCall check = Export("_CheckVelandriscaBeforeInstall@12");
  ASSERT_NE(check, nullptr);
  HWND host = CreateWindowA("STATIC", "Setup host", WS_OVERLAPPED, 0, 0, 100, 50, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(host, nullptr);

  test_support::BoxResponder boxes(kCaption, IDOK);
  int failures = 0;
  auto call = [&] {
    int value = 0;
    char folder[260] = {};
    if (check(host, &value, folder) != 0 || value != 0x10004 || lstrcmpA(folder, "D:\\Album") != 0)
      ++failures;
  };
  for (int i = 0; i < kWarmUpCalls; ++i) call();
  ResourceWatch watch;
  for (int i = 0; i < kBoxedCalls; ++i) call();
  ExpectFlat(watch, "check with its information box");
  boxes.Stop();

  EXPECT_EQ(failures, 0) << "calls that did not report 1.4 in D:\\Album";
  EXPECT_EQ(boxes.Answered(), kWarmUpCalls + kBoxedCalls) << "one information box per call";
  EXPECT_EQ(boxes.Texts(),
            std::vector<std::string>{
                "Setup detected previous installation of Velandrisca 1.4 in the folder "
                "\"D:\\Album\" and will continue current installation into this folder.\r\n\r\n"});
  DestroyWindow(host);
}

// The system library is current in the session's prefix (Wine's own 5.81):
// each call reads its version block, twice nothing is shown or started.
TEST_F(ExportLongRun, InstallComctlWithTheLibraryCurrent) {
  test_support::SetupExtensionCall install = Export("_InstallComctl32dll@12");
  ASSERT_NE(install, nullptr);
  test_support::BoxResponder dialogs(kCaption, IDOK);
  int failures = 0;
  for (int i = 0; i < kWarmUpCalls; ++i) failures += install(nullptr, nullptr, nullptr) != 0;
  ResourceWatch watch;
  for (int i = 0; i < kCalls; ++i) failures += install(nullptr, nullptr, nullptr) != 0;
  ExpectFlat(watch, "Common Controls check with the library current");
  dialogs.Stop();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(dialogs.Answered(), 0) << "the update dialog was shown";
}

// A runner window on a thread of this process: it counts the close requests
// and stays, so every call finds it and is answered at once.
class AnsweringRunner {
 public:
  AnsweringRunner() { ready_.Wait(15000); }
  // The thread is waited for as its owner goes, after the window is asked to close.
  ~AnsweringRunner() {
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
  }
  AnsweringRunner(const AnsweringRunner&) = delete;
  AnsweringRunner& operator=(const AnsweringRunner&) = delete;
  HWND Window() const { return window_; }
  int Requests() const { return requests_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<AnsweringRunner*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == self->notify_ && wParam == 12345 && lParam == 0) {
      ++self->requests_;
      return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  static DWORD WINAPI Run(void* param) {
    auto* self = static_cast<AnsweringRunner*>(param);
    self->notify_ = RegisterWindowMessageA("WM_MIRVORUN_NOTIFY");
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MirvoRunMainWnd";
    RegisterClassA(&wc);
    self->window_ = CreateWindowA(wc.lpszClassName, "MirvoRun", WS_OVERLAPPED, 0, 0, 100, 100,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (self->window_ != nullptr)
      SetWindowLongPtrA(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->ready_.Set();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    return 0;
  }
  test_support::ManualEvent ready_;
  HWND window_ = nullptr;
  UINT notify_ = 0;
  volatile int requests_ = 0;
  // Last: everything the thread writes is there before it starts.
  test_support::OwnThread thread_{Run, this};
};

TEST_F(ExportLongRun, CloseBeforeMovingFilesWithARunnerThatAnswersAtOnce) {
  test_support::SetupExtensionCall close = Export("_CloseVelandriscaBeforeMovingFiles@12");
  ASSERT_NE(close, nullptr);
  AnsweringRunner runner;
  ASSERT_NE(runner.Window(), nullptr);
  int failures = 0;
  for (int i = 0; i < kWarmUpCalls; ++i) failures += close(nullptr, nullptr, nullptr) != 0;
  ResourceWatch watch;
  for (int i = 0; i < kCalls; ++i) failures += close(nullptr, nullptr, nullptr) != 0;
  ExpectFlat(watch, "close with an answering runner");
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(runner.Requests(), kWarmUpCalls + kCalls) << "one close request per call";
}

class MigrationLongRun : public migration_tests::MigrationTest {
 protected:
  void ExpectMigrated() {
    EXPECT_FALSE(test_support::RegKeyExists(HKEY_LOCAL_MACHINE, migration_tests::kOldUninstall));
    EXPECT_EQ(test_support::RegReadString(HKEY_CURRENT_USER, migration_tests::kRun, "MirvoRun"),
              "\"" + FolderWithBackslash() + "MirvoRun.exe\"");
    EXPECT_EQ(GetModuleHandleA("Zorvane.dll"), nullptr) << "the library is unloaded again";
  }
};

// Every call migrates a whole 1.1 installation, set up afresh before it:
// registry trees copied and purged, shortcuts removed, Zorvane.dll loaded
// and released, the autostart and uninstall values written.
TEST_F(MigrationLongRun, ModifyRegistryOnAFreshInstallationEachTime) {
  int failures = 0;
  auto call = [&] {
    ResetProductState();
    SetUpOldInstallation();
    if (Migrate(Folder().c_str()) != 0) ++failures;
  };
  for (int i = 0; i < kWarmUpCalls && !HasFatalFailure(); ++i) call();
  ResourceWatch watch;
  for (int i = 0; i < kFreshMigrationCalls && !HasFatalFailure(); ++i) call();
  ASSERT_FALSE(HasFatalFailure());
  ExpectFlat(watch, "migration of a fresh installation");
  EXPECT_EQ(failures, 0);
  ExpectMigrated();
}

// The same export a thousand times over the installation it has migrated:
// every step runs again (the file types are registered, the autostart and
// uninstall values written, the settings merged) with nothing left to move.
TEST_F(MigrationLongRun, ModifyRegistryAgainAndAgain) {
  SetUpOldInstallation();
  ASSERT_FALSE(HasFatalFailure());
  int failures = 0;
  auto call = [&] {
    if (Migrate(Folder().c_str()) != 0) ++failures;
  };
  for (int i = 0; i < kWarmUpCalls; ++i) call();
  ResourceWatch watch;
  DWORD began = GetTickCount();
  for (int i = 0; i < kCalls; ++i) call();
  printf("long run migration: %d repeated calls took %lu ms\n", kCalls, GetTickCount() - began);
  ExpectFlat(watch, "migration repeated");
  EXPECT_EQ(failures, 0);
  ExpectMigrated();
}

std::string QuickStandin() {
  return test_support::BuildPath("tests/system/long_runs/long_run_quick_standin.exe");
}

// Lines of the starts log per program name.
int StartsOf(const std::string& log, const std::string& program) {
  int count = 0;
  for (size_t at = log.find(program + "\r\n"); at != std::string::npos;
       at = log.find(program + "\r\n", at + 1))
    if (at == 0 || log[at - 1] == '\n') ++count;
  return count;
}

TEST_F(ExportLongRun, StartApplicationRunnerAndReadmeWithProgramsThatEndAtOnce) {
  test_support::SetupExtensionCall start = Export("_StartVelandriscaAndRunner@12");
  ASSERT_NE(start, nullptr);
  test_support::TempFolder folder;
  for (const char* program : {"Mirvo.exe", "MirvoRun.exe", "Viewer.exe"})
    ASSERT_TRUE(CopyFileA(QuickStandin().c_str(), folder.Join(program).c_str(), FALSE));
  ASSERT_TRUE(test_support::WriteFileBytes(folder.Join("Readme.txt"), "Velandrisca 1.4\r\n"));
  const std::string log = folder.Join("starts.log");
  SetEnvironmentVariableA("MIRVO_LONG_RUN_STARTS", log.c_str());
  test_support::TextAssociation viewer("MirvoLongRun.TextViewer", folder.Join("Viewer.exe"));

  // The started programs log their starts; the shell starts the viewer
  // without a wait (and a program may still be writing its line when its
  // start returns), so the last ones are waited for before anything is
  // counted.
  std::string starts;
  int startsExpected = 0;
  auto waitForStarts = [&](int more) {
    startsExpected += more;
    EXPECT_TRUE(test_support::WaitUntil(
        [&] {
          test_support::ReadFileBytes(log, &starts);
          return StartsOf(starts, "Mirvo.exe") >= startsExpected &&
                 StartsOf(starts, "MirvoRun.exe") >= startsExpected &&
                 StartsOf(starts, "Viewer.exe") >= startsExpected;
        },
        kStartsTimeout, 50))
        << "the started programs did not all log " << startsExpected << " starts";
  };

  // What the platform itself keeps for the three starts, allowed for (on
  // Windows nothing): Wine 8's WaitForInputIdle, which WinExec calls, keeps a
  // handle to the started process's idle event, and its ShellExecute keeps
  // some heap for a registered file type, an amount that varies from run to
  // run. It is measured on the same calls as the export makes, as many and
  // counted the same way, with the export's own work (the folder checked,
  // the command lines made) left out: so the platform's share is what it is
  // in the run below, not a sample scaled up with its noise, and a buffer the
  // export leaks per call still shows in full.
  const std::string application = "\"" + folder.Join("Mirvo.exe") + "\"";
  const std::string runnerProgram = "\"" + folder.Join("MirvoRun.exe") + "\"";
  const std::string readme = folder.Join("Readme.txt");
  auto platformStarts = [&] {
    WinExec(application.c_str(), SW_SHOWNORMAL);
    WinExec(runnerProgram.c_str(), SW_SHOWNORMAL);
    ShellExecuteA(nullptr, "open", readme.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  };
  const int warmUp = 5;
  for (int i = 0; i < warmUp; ++i) platformStarts();
  waitForStarts(warmUp);
  const test_support::ResourceWatch calibration;
  for (int i = 0; i < kStartCalls; ++i) platformStarts();
  waitForStarts(kStartCalls);
  const test_support::ResourceCounts afterCalibration = test_support::CountResources();
  const int platformHandles =
      std::max(0, afterCalibration.handles - calibration.Baseline().handles);
  const int64_t platformHeap =
      std::max<int64_t>(0, static_cast<int64_t>(afterCalibration.heapBytes) -
                               static_cast<int64_t>(calibration.Baseline().heapBytes));
  printf("long run start: the platform keeps %d handle(s) and %d heap bytes over %d calls\n",
         platformHandles, static_cast<int>(platformHeap), kStartCalls);
  Allowance allowance = test_support::kLongRunAllowance;
  allowance.handles += platformHandles;
  allowance.heapBytes += static_cast<uint64_t>(platformHeap);

  std::string text = folder.Path();
  int failures = 0;
  auto call = [&] {
    int options = 3;
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    if (start(nullptr, &options, copy.data()) != 3) ++failures;
  };
  for (int i = 0; i < warmUp; ++i) call();
  waitForStarts(warmUp);
  ResourceWatch watch;
  DWORD began = GetTickCount();
  for (int i = 0; i < kStartCalls; ++i) call();
  DWORD took = GetTickCount() - began;
  waitForStarts(kStartCalls);
  ExpectFlat(watch, "start with quick programs", allowance);
  printf("long run start: %d calls took %lu ms\n", kStartCalls, took);
  SetEnvironmentVariableA("MIRVO_LONG_RUN_STARTS", nullptr);

  EXPECT_EQ(failures, 0);
  EXPECT_EQ(StartsOf(starts, "Mirvo.exe"), startsExpected);
  EXPECT_EQ(StartsOf(starts, "MirvoRun.exe"), startsExpected);
  EXPECT_EQ(StartsOf(starts, "Viewer.exe"), startsExpected);
}

}  // namespace
