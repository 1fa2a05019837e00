#pragma once
// Process-wide values of the launcher, set by the entry before the dialog
// opens and read by the other parts.
#include <windows.h>

#include "launcher/distributive.h"

namespace launcher {

extern HMODULE module;             // source of the dialog and the embedded files
extern UINT distributiveMessage;   // the registered "MIRVOMSG_DST"
extern Distributive root;          // the one tree; released by its destructor at exit

// What a launcher's dialog answers to "MIRVOMSG_DST" and what the probe of a
// second launcher looks for ("MIRV").
constexpr LRESULT kLauncherAnswer = 0x4D495256;

constexpr const char kDistributiveMessageName[] = "MIRVOMSG_DST";

}  // namespace launcher
