// Placeholder until the Common Controls update lands.
#include "extension/setup_extension.h"

int __stdcall InstallComctl32dll(HWND, int*, char*) { return 0; }
