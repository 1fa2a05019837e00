#pragma once
// The launcher's exit codes as the README's table gives them, written out
// here once for every test (not taken from the launcher's headers, so that a
// renumbered code there fails the tests that expect it).
#include <windows.h>

namespace test_support {

namespace exit_codes {

enum : DWORD {
  kDone = 0,
  kBadCommandLine = 1,
  kLogUnwritable = 2,
  kAnotherLauncher = 3,
  kNoDriveWithRoom = 4,
  kDamagedPayload = 5,
  kTempUnwritable = 6,
  kSetupArgumentsTooLong = 7,
  kSetupNotStarted = 8,
  kEngineNotFound = 9,
  kInterrupted = 10,
  kOutOfMemory = 11,
  kOtherError = 12,
  kSetupFailed = 13,
  kLayoutNotEmpty = 14,
  kLayoutNoRoom = 15,
  kApplicationRunning = 16,
  kNewerVersionInstalled = 17,
  kRootOfAnotherUser = 18,
};

}  // namespace exit_codes

// Every code with its name, in the order of the README's table.
struct NamedExitCode {
  DWORD code;
  const char* name;
};

constexpr NamedExitCode kNamedExitCodes[] = {
    {exit_codes::kDone, "Done"},
    {exit_codes::kBadCommandLine, "BadCommandLine"},
    {exit_codes::kLogUnwritable, "LogUnwritable"},
    {exit_codes::kAnotherLauncher, "AnotherLauncher"},
    {exit_codes::kNoDriveWithRoom, "NoDriveWithRoom"},
    {exit_codes::kDamagedPayload, "DamagedPayload"},
    {exit_codes::kTempUnwritable, "TempUnwritable"},
    {exit_codes::kSetupArgumentsTooLong, "SetupArgumentsTooLong"},
    {exit_codes::kSetupNotStarted, "SetupNotStarted"},
    {exit_codes::kEngineNotFound, "EngineNotFound"},
    {exit_codes::kInterrupted, "Interrupted"},
    {exit_codes::kOutOfMemory, "OutOfMemory"},
    {exit_codes::kOtherError, "OtherError"},
    {exit_codes::kSetupFailed, "SetupFailed"},
    {exit_codes::kLayoutNotEmpty, "LayoutNotEmpty"},
    {exit_codes::kLayoutNoRoom, "LayoutNoRoom"},
    {exit_codes::kApplicationRunning, "ApplicationRunning"},
    {exit_codes::kNewerVersionInstalled, "NewerVersionInstalled"},
    {exit_codes::kRootOfAnotherUser, "RootOfAnotherUser"},
};

}  // namespace test_support
