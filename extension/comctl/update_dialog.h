#pragma once
// The modal "Velandrisca Setup" dialog (template 101) that asks the user to
// wait while the Common Controls updater runs.
#include <windows.h>

// Runs the dialog owned by owner: it centres itself, shows itself, runs the
// updater to its end and closes with 1. -1 when it could not be created.
INT_PTR RunUpdateProgressDialog(HWND owner);

// The dialog's procedure. The updater is started from a posted installer
// message, so that it runs from the dialog's own message loop once the dialog
// exists.
INT_PTR CALLBACK UpdateProgressDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                          LPARAM lParam);
