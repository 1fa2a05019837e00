#pragma once
// The probe for a launcher that is already running.
#include <windows.h>

// Sends message to every top-level window in turn; returns the first one that
// answers with `expected`, or null. Null at once when message or expected is 0.
// A window that does not answer within a few seconds (its thread is hung or
// busy) counts as not answering.
HWND FindAnsweringWindow(UINT message, WPARAM wParam, LPARAM lParam, LRESULT expected);

// The same, asking only the top-level windows of the window class `className`
// whose caption is exactly `caption`. Class and caption are read from the
// window without sending it anything, so the other windows of the desktop
// cost no wait for their threads. Null at once when either is null or
// longer than the probe reads (63 characters).
HWND FindAnsweringWindowOf(const char* className, const char* caption, UINT message,
                           WPARAM wParam, LPARAM lParam, LRESULT expected);
