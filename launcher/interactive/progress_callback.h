#pragma once
// The expansion callback of the welcome dialog: moves the progress bar and
// keeps the dialog answering while the files are written.
#include <windows.h>

#include "launcher/payload/expand_tree.h"

// Top of the progress bar's range.
constexpr int kProgressRange = 10000;

// Position 0..10000 for the counters: the mean of the file-count and the byte
// fractions of the whole distribution.
unsigned ProgressPosition(const ExpandProgress& progress);

// context is the WelcomeDialogState. Returns FALSE once the user has
// interrupted (or the expansion has failed).
BOOL ProgressCallback(void* context, ExpandProgress* progress);
