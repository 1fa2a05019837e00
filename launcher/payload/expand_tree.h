#pragma once
// Writes the embedded files of a distributive tree into folders on disk,
// checking each file's length and checksum before it is written.
#include <windows.h>
#include <stdint.h>

#include "launcher/outcome/launcher_errors.h"
#include "launcher/payload/distributive.h"

struct ExpandProgress {
  uint32_t filesDone;
  uint32_t bytesDone;
};

// Called before every step; returns nonzero to go on, 0 to interrupt.
using ExpandCallback = BOOL (*)(void* context, ExpandProgress* progress);

// Type of the resources that carry the embedded files.
constexpr WORD kDistributiveResourceType = 2305;

// kNone once every file of the list is written under folderPath (made when
// missing); kInterrupted when the callback said stop; else the error that
// stopped it. Nothing is shown: the caller's run reports it. What was written
// before a stop stays on disk.
// Below folderPath nothing is reused: each folder of the tree is made with a
// create that fails when the name exists (kFolderNotCreated), each file with
// one that fails when a file of that name exists (kFileNotCreated), so a
// name planted meanwhile (a link to somewhere else) is never written through.
// made, when given, counts the entries of the list this call created, in the
// order of the walk (a folder before its entries): the first *made entries of
// that walk are this expansion's, and only they.
LauncherError ExpandTree(const DistributiveList& list, const char* folderPath, HMODULE module,
                         ExpandCallback callback, void* context, ExpandProgress* progress,
                         uint32_t* made = nullptr);

// One file, its length and checksum checked before it is written; the file
// is created new (an existing name is kFileNotCreated and left as it is).
// *created, when given, says whether the file was created (it then stays,
// whole or not, for the caller to remove).
LauncherError ExpandFile(const DistributiveNode& node, const char* filePath, HMODULE module,
                         ExpandProgress* progress, bool* created = nullptr);
