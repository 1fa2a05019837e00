#pragma once
// The per-user settings: those of 1.1 join the version-less key, and the
// installation folder is stored for the application.
#include <windows.h>

constexpr char kOldUserSettingsKey[] = "Software\\Zorvane Software\\Velandrisca 1.1";
constexpr char kUserSettingsKey[] = "Software\\Zorvane Software\\Velandrisca";
constexpr char kGeneralSettingsKey[] = "Software\\Zorvane Software\\Velandrisca\\General";

// Merges the 1.1 tree into the version-less key (same-named values take the
// 1.1 contents) and deletes it after a complete copy. Without one, nothing.
void MoveOldUserSettings();

// Writes "Path" = folder (which ends with a backslash) and deletes
// "SpecialNotify". Returns the code of the create, or of closing the key.
LONG StoreInstallPath(const char* folder);
