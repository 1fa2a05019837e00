#pragma once
// Why an unattended setup stopped, in a run: the result file made where the
// setup can write it before the setup starts, and what the setup wrote there
// turned into the run's code once its processes have ended.
#include "common/step_log.h"
#include "launcher/setup/setup_result.h"

// Makes file for a setup that runs from the temporary root on tempDrive (the
// file inside it), or, fromLayout, in the account's temporary folder: a
// layout may lie on a share that many machines read at once, and is never
// written into. A file that cannot be made is logged; the setup runs without.
void PrepareSetupResult(bool fromLayout, int tempDrive, const StepLog& log,
                        SetupResultFile* file);

// The code a deployment tool acts on (try again later, or nothing to do) in
// place of code, with its line in log, where the setup said in file why it
// stopped; else code.
int StopOutcome(const SetupResultFile& file, int code, const StepLog& log);
