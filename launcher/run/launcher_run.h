#pragma once
// A launcher's run from the start guard to the cleanup, the same steps in the
// same order in both modes (run_mode.h says what the modes change):
//   the guard, the tree, the drive, the expansion, the release of the guard,
//   the setup's start, the wait for its engine, the cleanup.
// The outcome is the exit code of an unattended run (exit_codes.h); an
// interactive launcher ends with 0 whatever it is.
#include <windows.h>

#include "launcher/run/run_mode.h"
#include "launcher/run/run_state.h"

int RunLauncher(RunState& state, RunMode& mode);

// The files step: the tree, the drive (asking whether to try C: when none
// has room), the expansion into its temporary root. kExitDone with
// state.root.tempDrive set once every file is written; else the code of the
// stop, with nothing left written. Errors are shown to owner (may be null).
int PrepareFiles(RunState& state, RunMode& mode, HWND owner);
