#pragma once
// /SOURCE=<folder>: before a setup runs from a layout that /EXTRACT made, the
// layout is checked against this launcher's own manifest, so that a share
// whose files were damaged, added to or half copied never starts a setup.
// Every folder and file the manifest names must be there as a plain folder
// or file (no link), with the manifest's length and checksum; nothing else
// may be there. Names match without regard to the case of ASCII letters, as
// the file system's do.
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/payload/distributive.h"

enum class SourceProblem {
  kMissing,     // a folder or file of the manifest is not there
  kExtra,       // something the manifest does not name is there
  kChanged,     // there, but not as the manifest has it: kind, length or checksum
  kUnreadable,  // there, but it cannot be opened or read (in use, no access)
  kNotChecked,  // the layout could not be checked at all (no memory for the reads)
};

// Hears of each problem, with the path below the layout folder
// ("disk1\data1.cab"; "" for the layout folder itself).
using SourceProblemReport = void (*)(void* context, SourceProblem problem,
                                     const char* relativePath);

// Checks the layout in folder against top; reports every problem found
// (report may be null) and returns their number: 0 when the layout is
// exactly the distribution. Reads every file once.
size_t CheckSourceLayout(const DistributiveList& top, const char* folder,
                         SourceProblemReport report, void* context);

// The bytes read at a time.
constexpr DWORD kSourceReadSize = 1u << 20;

// The manifest's checksum of an open file's first size bytes, read in pieces
// of chunkSize bytes (a multiple of 16). False when fewer bytes could be read
// or the buffer could not be had.
bool ChecksumOpenFile(HANDLE file, uint32_t size, uint32_t* checksum,
                      DWORD chunkSize = kSourceReadSize);
