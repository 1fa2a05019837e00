#pragma once
// What the setup script itself does to install the product: create the
// installation folder, expand the application's files into it from
// data1.cab, and write the keys an InstallShield setup writes.

// Creates every missing folder of the path. False when it does not exist after.
bool CreateFolderPath(const char* folder);

// Expands <source>\data1.cab into folder; *count gets the number of files.
bool InstallProductFiles(const char* source, const char* folder, int* count);

// The product version key, App Paths "Mirvo.Exe" and the uninstall entry.
// False when one of them could not be written.
bool WriteProductKeys(const char* folder);
