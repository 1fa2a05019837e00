#pragma once
// /EXTRACT=<folder>: the distribution laid out in a folder of the
// administrator's choosing (a share, for example), with every check of an
// expansion, for installing from later by running its disk1\setup.exe.
// Unlike X:\~mirvo.tmp the folder keeps the security it inherits, and it is
// never cleared: one that holds anything is refused.
//
// A layout is whole or absent. The files are written into a folder of this
// run's own making beside the folder named (<folder>.~mirvoXXXXXXXX, created
// with a create that fails when the name exists) and put in place only once
// every file is written: a missing folder by renaming that folder to its
// name, an existing empty one by moving its top folders (disk1..disk4) into
// it. A layout that is stopped or killed never leaves anything under the
// name given; another layout that wins the name meanwhile is left whole.
#include <windows.h>
#include <stddef.h>

#include "launcher/outcome/launcher_errors.h"
#include "launcher/payload/distributive.h"
#include "launcher/payload/expand_tree.h"

// What a layout's own folder adds to the folder's name: ".~mirvo" and eight
// hex digits (or, for a drive's or a share's root, "\~mirvo" and eight).
constexpr size_t kLayoutStagingSuffixLength = 15;

// The folder a layout is written into.
struct LayoutFolder {
  char path[MAX_PATH] = {};     // the folder named, by its full path, no trailing backslash
  char staging[MAX_PATH] = {};  // this run's own folder, where the files are written first
  bool existed = false;         // the folder named was there (empty) before
};

// The longest full path of a layout folder for this tree: the longest path
// of the tree below the run's own folder must fit MAX_PATH (and the longest
// folder path the 248 characters CreateDirectoryA takes).
size_t LayoutFolderLimit(const DistributiveList& tree);

// The folder's full path into layout->path. False when it is longer than
// *limit (LayoutFolderLimit) or has none: then nothing may be written.
bool NameLayoutFolder(const char* folder, const DistributiveList& tree, LayoutFolder* layout,
                      size_t* limit);

// The whole layout of a named folder (NameLayoutFolder): the folder checked
// (kLayoutNotEmpty when it holds anything or is a file, kLayoutNoRoom when
// its drive has no room), the run's own folder made, the files expanded into
// it with every check, and the result put in place (kLayoutNotEmpty when
// another layout, or anything else, took the name first). On any error or
// stop, what this run made is removed again, entry by entry, and nothing
// else: the folder named is as it was.
LauncherError LayOut(const DistributiveList& tree, LayoutFolder* layout, HMODULE module,
                     ExpandCallback callback, void* context, ExpandProgress* progress);
