#pragma once
// The product's entries in the system's list of installed programs: the 1.1
// entry goes, and the current entry's uninstall command learns to call the
// product's uninstall extension.
#include <windows.h>

constexpr char kOldUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca 1.1";
constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca";
constexpr char kUninstallCommandValue[] = "UninstallString";
// The most of "UninstallString" that is read, terminator included.
constexpr DWORD kUninstallCommandBufferSize = 908;

// A plain delete of the 1.1 entry (which has no subkeys); the result is not used.
void DeleteOldUninstallEntry();

// Appends " -c" and extensionArgument (the quoted path of VlUnInst.dll) to an
// InstallShield uninstall command that does not name the extension yet.
// 1 when the command was rewritten, else 0.
int ChainUninstallExtension(const char* extensionArgument);
