#pragma once
// One run of the stand-in setup from the assembled distribution, in a state
// of its own: the product's registry places wiped, a temporary installation
// folder and log, and the engine's environment set for the run.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"

namespace setup_engine_test {

class SetupRun {
 public:
  SetupRun();
  ~SetupRun();
  SetupRun(const SetupRun&) = delete;
  SetupRun& operator=(const SetupRun&) = delete;

  // Sets a variable for the programs started from now on (null = unset).
  void SetVariable(const char* name, const char* value);

  // Starts disk1\SETUP.EXE without arguments, as the launcher does; its exit code.
  DWORD RunSetupProgram();
  // Starts the engine directly (disk1\_INST32I.EX_ with the disk1 folder).
  bool StartEngine();
  // The engine's process, found through its window when SETUP.EXE started it.
  bool FindEngineByWindow();
  // Waits for the engine's end; its exit code, or 0xdeadbeef on time-out.
  DWORD WaitForEngine();

  std::vector<std::string> LogLines() const;
  // Log lines that start with the prefix, in order.
  std::vector<std::string> LogLinesStartingWith(const std::string& prefix) const;

  const std::string& InstallFolder() const { return installFolder_; }
  std::string HoldFile() const { return work_.Join("release"); }

 private:
  void StopStartedPrograms();
  test_support::RegistryFixture registry_;
  test_support::TempFolder work_;
  std::string installFolder_;
  std::string log_;
  std::vector<std::string> variables_;
  HANDLE engine_ = nullptr;
};

std::string Disk1Path(const std::string& file);

}  // namespace setup_engine_test
