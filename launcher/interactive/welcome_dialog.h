#pragma once
// The welcome and progress dialog (template 101).
#include <windows.h>

#include "launcher/resource_ids.h"

// The ids of the resource script, for the code.
constexpr int kWelcomeDialogId = IDD_WELCOME;
constexpr int kProgressBarId = IDC_PROGRESS;
constexpr int kProgramIconId = IDC_PROGRAM_ICON;
constexpr int kExpandingTextId = IDC_EXPANDING_TEXT;

// What the dialog ends with.
constexpr INT_PTR kDialogExpanded = 1;   // every file written, root.tempDrive set
constexpr INT_PTR kDialogCancelled = 2;  // cancelled, failed or no drive

// Only forwards to the WelcomeDialogState it keeps in DWL_USER. The init
// parameter is the dialog's WelcomeDialogRun (welcome_dialog_state.h), which
// must outlive the dialog.
INT_PTR CALLBACK WelcomeDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
