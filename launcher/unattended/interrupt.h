#pragma once
// What interrupts an unattended run. It has no window, so the requests that
// end a windowless program arrive in its thread's queue: WM_QUIT (a starter's
// PostThreadMessage, or PostQuitMessage), WM_CLOSE and WM_ENDSESSION posted
// to the thread. They count until the setup program is started; from then
// on the setup owns the run and the launcher only waits.

// Makes sure the thread has a message queue, so that what is posted to it
// from now on is kept (a thread gets one only with its first queue call).
void OpenInterruptQueue();

// Takes every waiting message; true when one of them asks the run to end.
// Other messages are dispatched as usual.
bool InterruptRequested();
