#pragma once
// Where the launcher takes its libraries from. It is started from download
// folders, so nothing may be loaded from beside the program. comctl32, which
// Windows would look for there first, is therefore not imported but loaded
// by its full path in the system folder.
#include <windows.h>

// Restricts the library search of this process to the system folder where the
// platform can (SetDefaultDllDirectories, looked up at run time); does nothing
// elsewhere.
void RestrictLibrarySearch();

// Loads comctl32 from the system folder and registers the progress bar's
// window class; the library stays loaded. False when the library, its
// initialisation or the class is missing.
bool LoadCommonControls();
