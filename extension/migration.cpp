// Placeholder until the migration lands.
#include "extension/setup_extension.h"

int __stdcall ModifyVelandriscaRegistry(HWND, int*, char*) { return 0; }
