// Placeholder until runner control lands.
#include "extension/setup_extension.h"

int __stdcall CloseVelandriscaBeforeMovingFiles(HWND, int*, char*) { return 0; }
int __stdcall StartVelandriscaAndRunner(HWND, int*, char*) { return 0; }
