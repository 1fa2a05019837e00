#pragma once
// The state a run of the stand-in setup starts from and leaves behind: the
// product's registry places wiped, a folder of its own with the installation
// folder and the stand-ins' log, and the variables the stand-ins read. At the
// end, what the stand-ins started is stopped, the variables are unset and the
// Run key's "MirvoRun" value is removed.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"

namespace test_support {

class StandinEnvironment {
 public:
  StandinEnvironment();
  ~StandinEnvironment();
  StandinEnvironment(const StandinEnvironment&) = delete;
  StandinEnvironment& operator=(const StandinEnvironment&) = delete;

  // Sets a variable for the programs started from now on (null = unset).
  void SetVariable(const char* name, const char* value);
  // Stops what the stand-ins started, unsets the variables, removes the Run
  // value; once (the destructor does it when nobody did before).
  void End();

  // A file of the run's own folder.
  std::string WorkFile(const std::string& name) const { return work_.Join(name); }
  const std::string& InstallFolder() const { return installFolder_; }

  // Velandrisca 1.1 as it is left on a machine, in the places this
  // environment wipes: its version key, and the installation folder (made
  // when missing) in the application's path entry. True when all is there.
  bool PlantInstallation11() const;
  // The user's 1.1 settings under 1.1's own key (General\Language "de"),
  // which a migration moves.
  bool PlantUserSettings11() const;

  std::vector<std::string> LogLines() const;
  // Log lines that start with the prefix, in order.
  std::vector<std::string> LogLinesStartingWith(const std::string& prefix) const;
  // Waits until a log line starts with the prefix.
  bool WaitForLogLine(const std::string& prefix, DWORD timeoutMs) const;

 private:
  void StopStartedPrograms();

  RegistryFixture registry_;
  TempFolder work_;
  // The installation goes outside the temporary folder, as a real one does:
  // the launcher tells the setup's own programs from the application the
  // setup starts by where they run from.
  TempFolder installBase_{"C:\\"};
  std::string installFolder_;
  std::string log_;
  bool ended_ = false;
};

}  // namespace test_support
