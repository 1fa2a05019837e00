// Placeholder until the pre-install check lands.
#include "extension/setup_extension.h"

int __stdcall CheckVelandriscaBeforeInstall(HWND, int*, char*) { return 0; }
