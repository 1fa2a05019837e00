#pragma once
// Resource ids of the launcher (shared by the resource script and the code).
#define IDD_WELCOME 101
#define IDB_WELCOME 102
#define IDI_PROGRAM 103
#define IDC_PROGRESS 1001
#define IDC_PROGRAM_ICON 1002
#define IDC_EXPANDING_TEXT 1003
// The welcome dialog's caption: the resource script gives it, and the probe
// for a running launcher asks only dialogs of this caption.
#define MIRVO_WELCOME_CAPTION "Install Velandrisca 1.4"
