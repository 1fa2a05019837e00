#pragma once
// Resource ids of the engine's pages (engine.rc).
#define IDD_READY_PAGE 100
#define IDD_FINISH_PAGE 101
#define IDC_FOLDER 1000
#define IDC_START_APPLICATION 1001
#define IDC_VIEW_README 1002
