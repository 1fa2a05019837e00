#pragma once
// The machine-wide settings of older versions.

constexpr char kOldMachineSettingsKey[] = "Software\\Zorvane Software\\Velandrisca 1.1";
constexpr char kMachineSettingsKey[] = "Software\\Zorvane Software\\Velandrisca";

// A subkey of the machine settings key that belongs to an older 1.x version:
// its name begins with "1." and is not exactly "1.4".
bool IsOldVersionKeyName(const char* name);

// Deletes the machine 1.1 tree, then each old version subkey of the machine
// settings key with a plain delete: on the NT family one that still has
// subkeys stays, on the 9x family it goes with them.
void PurgeMachineVersionKeys();
