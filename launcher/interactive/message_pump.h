#pragma once
// Keeps a dialog alive from inside long work on its own thread.
#include <windows.h>

// Handles every message waiting for the thread's windows, without waiting
// for more, with the dialog's keyboard handling. Stops as soon as the
// handling of a message has set `stop` (Cancel answered with Yes), so the
// work can end before anything else is dispatched.
void PumpDialogMessages(HWND dialog, const bool& stop);
