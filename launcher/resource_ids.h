#pragma once
// Resource ids of the launcher (shared by the resource script and the code).
#define IDD_WELCOME 101
#define IDB_WELCOME 102
#define IDI_PROGRAM 103
#define IDC_PROGRESS 1001
#define IDC_PROGRAM_ICON 1002
#define IDC_EXPANDING_TEXT 1003
