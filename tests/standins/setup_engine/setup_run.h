#pragma once
// One run of the stand-in setup from the assembled distribution, in a state
// of its own (see StandinEnvironment).
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/standin_environment.h"

namespace setup_engine_test {

class SetupRun : public test_support::StandinEnvironment {
 public:
  SetupRun() = default;
  ~SetupRun();
  SetupRun(const SetupRun&) = delete;
  SetupRun& operator=(const SetupRun&) = delete;

  // Starts disk1\SETUP.EXE with these arguments (none, as the interactive
  // launcher starts it, by default); its exit code.
  DWORD RunSetupProgram(const std::string& arguments = "");
  // Starts the engine directly (disk1\_INST32I.EX_ with the disk1 folder).
  bool StartEngine();
  // The engine's process, found through its window when SETUP.EXE started it.
  bool FindEngineByWindow();
  // Waits for the engine's end; its exit code, or 0xdeadbeef on time-out.
  DWORD WaitForEngine();

  std::string HoldFile() const { return WorkFile("release"); }

 private:
  HANDLE engine_ = nullptr;
};

std::string Disk1Path(const std::string& file);

}  // namespace setup_engine_test
