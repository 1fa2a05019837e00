#pragma once
// Why an unattended setup stopped, for the launcher that waits for it. The
// engine's own exit code says only that the script ended early; a deployment
// tool must tell "try again later" (the application is running) from "not
// applicable" (a newer version is installed) and from a failure. With nobody
// there, the launcher names a file in MIRVO_RESULT and reads it once the
// setup's processes have ended; the check writes one line into it:
//   running\r\n            the application is running
//   newer <version>\r\n    a later 1.x is installed (its key's name)
// With a person there (no MIRVO_UNATTENDED=1), or without MIRVO_RESULT,
// nothing is written: the boxes told the person already.
#include <windows.h>

#include "common/setup_environment.h"

// The line for a stop because the application is running.
void ReportApplicationRunning();

// The line for a stop because versionName, later than this setup, is installed.
void ReportNewerVersion(const char* versionName);
