#pragma once
// The welcome and progress dialog (template 101).
#include <windows.h>

#include "launcher/expand.h"

constexpr int kWelcomeDialogId = 101;
constexpr int kProgressBarId = 1001;
constexpr int kProgramIconId = 1002;
constexpr int kExpandingTextId = 1003;

INT_PTR CALLBACK WelcomeDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Progress bar position 0..10000 for the counters: the mean of the file and
// byte fractions.
int ProgressPosition(const ExpandProgress& progress);
