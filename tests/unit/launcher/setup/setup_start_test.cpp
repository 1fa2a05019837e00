// How the setup is started and followed where the platform says no, made
// through the test seam (Wine shows neither elevation nor an old Windows):
// CreateProcessA refusing with 740 (a platform that requires elevation for a
// program named "setup"), the user refusing the elevation (1223), a kernel32
// without job calls (NT 4) and a job that refuses the setup program (a
// launcher inside a job that forbids another, Windows 7 and earlier). The
// run's own functions start the stand-in distribution's silent setup in this
// process.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "launcher/payload/remove_tree.h"
#include "launcher/setup/setup_launch.h"
#include "launcher/setup/setup_start.h"
#include "tests/support/call_fault.h"
#include "tests/support/case_name.h"
#include "tests/support/data_file_module.h"
#include "tests/support/import_patch.h"
#include "tests/system/end_to_end/launcher_run.h"

namespace {

using namespace test_support;

constexpr const char kTempRoot[] = "C:\\~mirvo.tmp";

// --- The shell's start and the job calls, as the launcher finds them ---------

// What the launcher asked of the shell.
struct ShellRequest {
  bool made = false;
  std::string verb, file, parameters;
  ULONG mask = 0;
};

// The launcher finds ShellExecuteExA and the job calls with GetProcAddress
// (launcher/start/system_library.*), through this program's import slot: the
// replacement hands out stand-ins for the ones a case changes.
struct LookupChanges {
  bool refuseElevation = false;  // ShellExecuteExA fails with 1223
  bool noJobCalls = false;       // CreateJobObjectA is missing (NT 4)
  bool jobRefuses = false;       // AssignProcessToJobObject fails with 5
};

LookupChanges changes;
ShellRequest request;
ImportPatch* lookupPatch = nullptr;
BOOL(WINAPI* realShellExecuteEx)(SHELLEXECUTEINFOA*) = nullptr;

BOOL WINAPI RecordingShellExecuteEx(SHELLEXECUTEINFOA* info) {
  request.made = true;
  request.verb = info->lpVerb != nullptr ? info->lpVerb : "";
  request.file = info->lpFile != nullptr ? info->lpFile : "";
  request.parameters = info->lpParameters != nullptr ? info->lpParameters : "";
  request.mask = info->fMask;
  if (changes.refuseElevation) {
    SetLastError(ERROR_CANCELLED);
    return FALSE;
  }
  return realShellExecuteEx(info);
}

BOOL WINAPI RefusingAssign(HANDLE, HANDLE) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

FARPROC WINAPI ChangedGetProcAddress(HMODULE module, LPCSTR name) {
  auto previous = reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(lookupPatch->Previous());
  FARPROC found = previous(module, name);
  // An ordinal is no name.
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) == 0) return found;
  if (lstrcmpA(name, "ShellExecuteExA") == 0 && found != nullptr) {
    realShellExecuteEx = reinterpret_cast<BOOL(WINAPI*)(SHELLEXECUTEINFOA*)>(found);
    return reinterpret_cast<FARPROC>(&RecordingShellExecuteEx);
  }
  if (changes.noJobCalls && lstrcmpA(name, "CreateJobObjectA") == 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (changes.jobRefuses && lstrcmpA(name, "AssignProcessToJobObject") == 0)
    return reinterpret_cast<FARPROC>(&RefusingAssign);
  return found;
}

// --- The run --------------------------------------------------------------------

std::vector<std::string>* heardSteps = nullptr;
void HearStep(void*, SetupStep step, const char* detail) {
  static const char* const kNames[] = {"started",  "started elevated", "elevation refused",
                                       "in a job", "process ended",    "no job",
                                       "setup program ended", "engine found"};
  std::string line = kNames[static_cast<int>(step)];
  if (step == SetupStep::kSetupStarted || step == SetupStep::kSetupStartedElevated ||
      step == SetupStep::kNoJob)
    line += std::string(": ") + detail;
  // A process's end names its id: the steps, not the ids, are compared.
  if (step != SetupStep::kProcessEnded || heardSteps->empty() || heardSteps->back() != line)
    heardSteps->push_back(line);
}

BOOL GoOn(void*, ExpandProgress*) { return TRUE; }

struct StartCase {
  const char* name;
  bool elevationRequired;  // CreateProcessA refuses setup.exe with 740
  LookupChanges changes;
  SetupRunResult result;
  std::vector<std::string> steps;
  bool shellAsked;
  bool setupRan;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const StartCase& row, std::ostream* out) { *out << row.name; }

class SetupStart : public testing::TestWithParam<StartCase> {};

TEST_P(SetupStart, TakesThePathThePlatformLeavesAndEndsAsItSays) {
  const StartCase& c = GetParam();
  DataFileModule launcher(end_to_end::DeliveredLauncher().launcher);
  ASSERT_NE(launcher.Get(), nullptr);
  end_to_end::LauncherRun state;
  Distributive root;
  ASSERT_TRUE(BuildDistributiveList(root.top, kDistributiveTop, kDistributiveTopCount));
  ExpandProgress progress = {0, 0};
  ASSERT_EQ(ExpandTree(root.top, kTempRoot, launcher.Get(), GoOn, nullptr, &progress),
            LauncherError::kNone);
  root.tempDrive = 2;

  changes = c.changes;
  request = ShellRequest{};
  std::vector<std::string> steps;
  heardSteps = &steps;
  SetupRunResult result;
  SetupEnd end;
  {
    ImportPatch lookups("kernel32.dll", "GetProcAddress",
                        reinterpret_cast<const void*>(&ChangedGetProcAddress));
    lookupPatch = &lookups;
    ASSERT_TRUE(lookups.Applied());
    // Only the launcher's start of setup.exe is refused: nothing else of this
    // program starts a process meanwhile.
    CallFault<decltype(&CreateProcessA)> elevation(
        "kernel32.dll", "CreateProcessA", FALSE, kErrorElevationRequired,
        [&](LPCSTR, LPSTR commandLine, auto&&...) {
          return c.elevationRequired && commandLine != nullptr &&
                 strstr(commandLine, "\\disk1\\setup.exe") != nullptr;
        });
    ASSERT_TRUE(elevation.Applied());
    result = RunSetupWithArguments(root, "-s", HearStep, nullptr, &end);
    lookupPatch = nullptr;
  }
  heardSteps = nullptr;
  RemoveTree(root.top, kTempRoot);

  EXPECT_EQ(result, c.result);
  EXPECT_EQ(steps, c.steps);
  EXPECT_EQ(request.made, c.shellAsked);
  if (c.shellAsked) {
    EXPECT_EQ(request.verb, "runas");
    EXPECT_EQ(request.mask, static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI));
    EXPECT_EQ(request.file, std::string(kTempRoot) + "\\disk1\\setup.exe");
    EXPECT_EQ(request.parameters, "-s");
  }
  EXPECT_EQ(state.LogLinesStartingWith("engine: finished").size(), c.setupRan ? 1u : 0u);
  EXPECT_EQ(state.LogLinesStartingWith("setup: started").size(), c.setupRan ? 1u : 0u);
  EXPECT_FALSE(end.anyFailed);
}

const std::string kCommandLine = std::string(kTempRoot) + "\\disk1\\setup.exe -s";

INSTANTIATE_TEST_SUITE_P(
    Platforms, SetupStart,
    testing::Values(
        StartCase{"740 starts it through the shell's runas and its processes are waited for",
                  true, {}, SetupRunResult::kSetupEnded,
                  {"started elevated: " + kCommandLine, "in a job", "process ended"},
                  true, true},
        StartCase{"1223 the user's refusal starts nothing", true, {true, false, false},
                  SetupRunResult::kElevationRefused, {"elevation refused"}, true, false},
        StartCase{"no job calls as on NT 4 takes the window wait", false, {false, true, false},
                  SetupRunResult::kEngineEnded,
                  {"started: " + kCommandLine, "no job: no job can be had here",
                   "setup program ended", "engine found"},
                  false, true},
        StartCase{"a job that refuses the setup program takes the window wait", false,
                  {false, false, true}, SetupRunResult::kEngineEnded,
                  {"started: " + kCommandLine,
                   "no job: the job refused the setup program (error 5)", "setup program ended",
                   "engine found"},
                  false, true}),
    CaseName());

}  // namespace
