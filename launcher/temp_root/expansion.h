#pragma once
// The distribution expanded into X:\~mirvo.tmp on one drive: the root
// claimed for this process, whatever was there before removed, the root
// created anew (with rights of its own on the NT family), every file written,
// and what was written removed again on failure.
#include <windows.h>

#include "launcher/payload/expand.h"

// Expands launcher::state.root.top into the temporary root of `drive`
// (0 = A:). Errors are shown to `owner`; false after a failure or an
// interruption by the callback, with the partial tree removed. "Cannot
// create temporary directory." and false, with nothing written, when another
// launcher holds the root or a file of an old root is in use (then nothing is
// removed either), when something of an old root would stay or when the root
// cannot be created.
bool ExpandToTempRoot(int drive, HWND owner, ExpandCallback callback, void* context,
                      ExpandProgress* progress);
