#pragma once
// Removal of what expansion wrote, walking the distributive tree (never
// listing the disk, so files a user added are never touched).
#include "launcher/payload/distributive.h"

// True when folderPath itself was removed.
bool RemoveTree(const DistributiveList& list, const char* folderPath);
