#pragma once
// Resource ids of VlInst.dll.
#define IDD_UPDATE_PROGRESS 101
#define IDI_EXTENSION 102
