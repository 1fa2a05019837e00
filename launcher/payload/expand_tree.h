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
LauncherError ExpandTree(const DistributiveList& list, const char* folderPath, HMODULE module,
                         ExpandCallback callback, void* context, ExpandProgress* progress);

// One file, its length and checksum checked before it is written.
LauncherError ExpandFile(const DistributiveNode& node, const char* filePath, HMODULE module,
                         ExpandProgress* progress);
