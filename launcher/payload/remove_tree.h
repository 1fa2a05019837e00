#pragma once
// Removal of what expansion wrote, walking the distributive tree (never
// listing the disk, so files a user added are never touched).
#include "launcher/payload/distributive.h"

// True when everything of the tree went, folderPath with it (a folder goes
// once it is empty); false when anything stays: a file in use, a file or a
// folder the user added, or a file of the tree that was missing already.
bool RemoveTree(const DistributiveList& list, const char* folderPath);
