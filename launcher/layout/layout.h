#pragma once
// /EXTRACT=<folder>: the distribution laid out in a folder of the
// administrator's choosing (a share, for example), with every check of an
// expansion, for installing from later by running its disk1\setup.exe.
// Unlike X:\~mirvo.tmp the folder keeps the security it inherits, and it is
// never cleared: one that holds anything is refused.
#include <windows.h>

#include "launcher/payload/expand.h"

// Expands launcher::state.root.top into folder (made when missing, one level)
// and gives its full path in fullPath. False after an error (shown as every
// launcher error is) or an interruption by the callback; what was written is
// removed again, and a folder this made goes with it.
bool ExpandToLayout(const char* folder, ExpandCallback callback, void* context,
                    ExpandProgress* progress, char (&fullPath)[MAX_PATH]);
