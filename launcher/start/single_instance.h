#pragma once
// The probe for a launcher that is already running.
#include <windows.h>

// Sends message to every top-level window in turn; returns the first one that
// answers with `expected`, or null. Null at once when message or expected is 0.
// A window that does not answer within a few seconds (its thread is hung or
// busy) counts as not answering.
HWND FindAnsweringWindow(UINT message, WPARAM wParam, LPARAM lParam, LRESULT expected);
