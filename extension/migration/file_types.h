#pragma once
// File-type registration by the product's main library, Zorvane.dll.

constexpr char kFileTypeRegistrationExport[] = "_zvxRegisterFileTypes@8";
// The first argument the library's registration expects.
constexpr int kFileTypeRegistrationArgument = 2;

// Loads libraryPath (its dependencies found in its own folder first), calls
// its registration with 2 and folder, and unloads it, under the hourglass
// cursor. The cursor is restored also when the library or export is missing.
void RunFileTypeRegistration(const char* libraryPath, const char* folder);
