#pragma once
// The check the setup script makes before installing: is the application
// running, and which earlier 1.x installation is there, and where.
#include <windows.h>

#include "extension/install_folder.h"

// Version number: major version in the high 16 bits, minor in the low 16.
constexpr DWORD kVersion14 = 0x10004;  // 65540
constexpr DWORD kVersion11 = 0x10001;  // 65537

// Version subkey names are registry key names (at most 255 characters); the
// buffer is the one enumeration fills.
constexpr size_t kVersionNameSize = 261;

constexpr const char kApplicationWindowClass[] = "MirvoMasterWindow";
constexpr const char kProductKey[] = "SOFTWARE\\Zorvane Software\\Velandrisca";
constexpr const char kProductKey11[] = "SOFTWARE\\Zorvane Software\\Velandrisca 1.1";
constexpr const char kApplicationPathKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";

// Version that a subkey name spells ("1.4" -> 65540), 0 when it spells none.
DWORD ParseVersionKey(const char* name);

// Searches the subkeys of one product key under HKEY_LOCAL_MACHINE for the
// first one of major version 1 and copies its name into versionName ("1.1"
// for "1.10.000"). Returns its version, 0 when none (versionName untouched).
DWORD FindVersionKey(const char* keyPath, char (&versionName)[kVersionNameSize]);

// Looks in both product keys, then reads the application's folder. Returns
// the version, 0 when none; folder then holds the folder as registered, and
// is empty whenever the result is 0.
DWORD FindPreviousInstallation(char (&folder)[kFolderBufferSize],
                               char (&versionName)[kVersionNameSize]);
