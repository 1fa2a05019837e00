// A virus scanner or an indexer that holds a file the launcher wrote, for a
// moment after the setup's engine has ended: the launcher's removal tries
// the file again, the whole tree goes, and the log names the file.
#include <gtest/gtest.h>

#include "tests/system/end_to_end/launcher_run.h"
#include "tests/support/waiting.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;
// How long the scanner goes on holding the file once the engine has ended:
// well inside the removal's retries (about 3 seconds).
constexpr DWORD kHeldAfterTheEngineMs = 1000;

// The helper process of the removal tests, holding a file open without
// delete sharing until it is ended.
class Scanner {
 public:
  bool Hold(const std::string& file) {
    const std::string event = "mirvo_scanner_" + std::to_string(GetCurrentProcessId());
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    if (ready == nullptr) return false;
    const std::string helper = BuildPath("tests/unit/launcher/payload/file_holder.exe");
    bool holding = helper_.Start("\"" + helper + "\" hold \"" + file + "\" " + event + " 60000");
    HANDLE waits[2] = {ready, helper_.Handle()};
    holding = holding && WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
    CloseHandle(ready);
    return holding;
  }
  // Lets go of the file (the helper ends, and its handle with it).
  void LetGo() {
    TerminateProcess(helper_.Handle(), 0);
    helper_.Wait(10000);
  }

 private:
  ChildProcess helper_;
};

TEST(ScannerHold, AFileHeldASecondAfterTheEngineEndsIsRemovedOnARetryAndLogged) {
  LauncherRun run;
  run.LogSteps();
  ASSERT_NO_FATAL_FAILURE(StartUntilTheHeldEngine(run, kSetupTimeout));
  HWND engineWindow = run.WaitForEngineWindow(kSetupTimeout);
  ASSERT_NE(engineWindow, nullptr);
  DWORD engineId = 0;
  GetWindowThreadProcessId(engineWindow, &engineId);
  HANDLE engine = OpenProcess(SYNCHRONIZE, FALSE, engineId);
  ASSERT_NE(engine, nullptr);

  const std::string file = run.TempRoot() + "\\disk1\\SETUP.INI";
  Scanner scanner;
  ASSERT_TRUE(scanner.Hold(file));
  run.ReleaseEngine();
  const bool engineEnded = WaitForSingleObject(engine, kSetupTimeout) == WAIT_OBJECT_0;
  CloseHandle(engine);
  ASSERT_TRUE(engineEnded);
  Sleep(kHeldAfterTheEngineMs);
  EXPECT_TRUE(run.Running()) << "the launcher waits for the file";
  scanner.LetGo();

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FolderExists(run.TempRoot())) << "the whole tree went";
  EXPECT_EQ(run.LauncherLogStartingWith("cleanup: "),
            (std::vector<std::string>{
                "cleanup: " + file + " was in use (error 32); removed on a retry",
                "cleanup: the setup's processes ended; " + run.TempRoot() + " removed"}));
}

}  // namespace
}  // namespace end_to_end
