#pragma once
// The fixed file version of a file, as its version resource states it.
#include <windows.h>

// dwFileVersionLS and dwFileVersionMS of a file's VS_FIXEDFILEINFO, in this
// order. high holds the major version in its upper and the minor version in
// its lower 16 bits.
struct FileVersionPair {
  DWORD low;
  DWORD high;
};

// Reads the fixed file version of fileName into pair. False, with pair set to
// zeros (or untouched when pair is null), when the file has no readable
// version resource or its root block is too short to hold the version.
bool GetFileVersionPair(const char* fileName, FileVersionPair* pair);
