#pragma once
// /SOURCE's check as the run's log tells it: which layout is checked, every
// problem on a line of its own, and the verdict when there is none. The run
// reports the error (its text, its code) after the last of these lines.
#include "common/step_log.h"
#include "launcher/outcome/launcher_errors.h"
#include "launcher/payload/distributive.h"

// Checks the layout in folder against top (CheckSourceLayout) with its lines
// in log: kNone when the layout is exactly the distribution, else
// kSourceMismatch.
LauncherError CheckSource(const DistributiveList& top, const char* folder, const StepLog& log);
