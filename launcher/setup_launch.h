#pragma once
// Starting disk1\setup.exe from the expanded tree and waiting for the whole
// setup (the setup program, then the engine's process) before cleaning up.
#include "launcher/distributive.h"

// False when the setup program could not be started (the files are removed).
bool RunSetupAndWait(Distributive& root);
