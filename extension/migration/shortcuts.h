#pragma once
// The Start-menu group and the desktop shortcut that version 1.1 created.
#include <windows.h>

constexpr size_t kShellPathSize = MAX_PATH;  // 260

// Appends a backslash (unless path ends with one or with a slash) and name.
// An empty path stays empty and a result that would not fit leaves path
// unchanged; both give false, and the caller then has no path to act on.
bool AppendPathComponent(char (&path)[kShellPathSize], const char* name);

// Deletes the listed entries of the "Velandrisca 1.1" group in programsFolder
// and the group itself once it is empty. An entry whose path would not fit in
// 260 bytes is skipped rather than cut short into some other name.
void RemoveOldProgramGroup(const char* programsFolder);

// Deletes "Velandrisca 1.1.lnk" in desktopFolder.
void RemoveOldDesktopShortcut(const char* desktopFolder);

// Both of the above, in the all-users folders on the NT family and in the
// current user's on the 9x family, as the shell locates them.
void RemoveOldShortcuts();
