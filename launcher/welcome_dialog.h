#pragma once
// The welcome and progress dialog (template 101).
#include <windows.h>

constexpr int kWelcomeDialogId = 101;
constexpr int kProgressBarId = 1001;
constexpr int kProgramIconId = 1002;
constexpr int kExpandingTextId = 1003;

// What the dialog ends with.
constexpr INT_PTR kDialogExpanded = 1;   // every file written, root.tempDrive set
constexpr INT_PTR kDialogCancelled = 2;  // cancelled, failed or no drive

// Only forwards to the WelcomeDialogState it keeps in DWL_USER.
INT_PTR CALLBACK WelcomeDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
