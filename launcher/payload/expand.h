#pragma once
// Writes the embedded files of a distributive tree into folders on disk,
// checking each file's length and checksum before it is written.
#include <windows.h>
#include <stdint.h>

#include "launcher/payload/distributive.h"

struct ExpandProgress {
  uint32_t filesDone;
  uint32_t bytesDone;
};

// Called before every step; returns nonzero to go on, 0 to interrupt.
using ExpandCallback = BOOL (*)(void* context, ExpandProgress* progress);

// Type of the resources that carry the embedded files.
constexpr WORD kDistributiveResourceType = 2305;

// Every failure is shown to the user in a message box owned by `owner`, then
// reported as false. What was written before a failure stays on disk.
bool ExpandTree(const DistributiveList& list, const char* folderPath, HWND owner, HMODULE module,
                ExpandCallback callback, void* context, ExpandProgress* progress);

bool ExpandFile(const DistributiveNode& node, const char* filePath, HWND owner, HMODULE module,
                ExpandProgress* progress);
