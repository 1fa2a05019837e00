#pragma once
// /EXTRACT=<folder>: the distribution laid out in a folder of the
// administrator's choosing (a share, for example), with every check of an
// expansion, for installing from later by running its disk1\setup.exe.
// Unlike X:\~mirvo.tmp the folder keeps the security it inherits, and it is
// never cleared: one that holds anything is refused.
#include <windows.h>

#include "launcher/outcome/launcher_errors.h"
#include "launcher/payload/distributive.h"

// The folder a layout is written into.
struct LayoutFolder {
  char path[MAX_PATH] = {};  // its full path, without a trailing backslash
  bool existed = false;      // it was there (empty) before
};

// kNone once folder may take the files (ExpandTree makes it when it is
// missing, one level), with its full path in layout->path; kLayoutNotEmpty,
// kLayoutNoRoom or kFolderNotCreated (a path too long) with nothing written.
LauncherError PrepareLayoutFolder(const char* folder, LayoutFolder* layout);

// What an expansion that stopped wrote into the layout goes again, and a
// folder it made with it.
void RemoveFromLayout(const DistributiveList& tree, const LayoutFolder& layout);
