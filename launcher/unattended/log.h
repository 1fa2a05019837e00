#pragma once
// The /LOG file of a run (common/step_log.h, which the extension writes too).
#include "common/step_log.h"

using UnattendedLog = StepLog;
