#pragma once
// The one state of a launcher's run: what the entry sets before anything
// else, the tree and the drive the files step chooses, the run's log and
// guard. The entry hands it to the run, and the run hands each step the parts
// it needs; it is written by the entry, the modes' Begin and the steps of
// launcher/run/launcher_run.cpp only.
#include <windows.h>

#include "common/step_log.h"
#include "launcher/payload/distributive.h"
#include "launcher/start/start_guard.h"

struct RunState {
  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  HMODULE module = nullptr;         // source of the dialog and the embedded files
  UINT distributiveMessage = 0;     // the registered "MIRVOMSG_DST"
  Distributive root;                // the one tree and its drive; freed at exit
  const char* setupArguments = "";  // what disk1\setup.exe gets after its name
  const char* layoutFolder = nullptr;  // /EXTRACT's folder: a layout, no temporary root
  const char* sourceFolder = nullptr;  // /SOURCE's layout (full path): no temporary root
  bool nobodyThere = false;         // unattended: the setup says why it stopped (MIRVO_RESULT)
  StepLog log;                      // the /LOG file; off without one
  StartGuard guard;                 // one launcher at a time until the files are written
};

namespace launcher {

// The entry's run. A static object: constructed with an empty tree and
// tempDrive -1 before the entry runs; its destructor, registered with the
// runtime's exit handlers, releases the tree when the process ends.
extern RunState state;

}  // namespace launcher
