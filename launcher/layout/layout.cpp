#include "launcher/layout/layout.h"

#include "common/bounded_text.h"
#include "launcher/payload/remove_tree.h"
#include "launcher/temp_root/drive_choice.h"

namespace {

// The root of the path's drive: "C:\" or, for a share, "\\server\share\".
bool DriveRoot(const char* path, char (&root)[MAX_PATH]) {
  int backslashes = path[0] == '\\' && path[1] == '\\' ? 4 : 1;
  int at = 0;
  for (; path[at] != '\0' && at + 1 < MAX_PATH; ++at) {
    root[at] = path[at];
    if (path[at] == '\\' && --backslashes == 0) break;
  }
  if (path[at] != '\\') {
    // A share named without its last backslash.
    if (backslashes != 1 || at + 2 >= MAX_PATH) return false;
    root[at] = '\\';
  }
  root[at + 1] = '\0';
  return true;
}

// True when the folder holds anything but "." and "..".
bool HoldsAnything(const char* folder) {
  char pattern[MAX_PATH];
  if (!BoundedCopy(pattern, folder) || !BoundedAppend(pattern, "\\*")) return true;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return true;  // cannot tell: as good as full
  bool holds = false;
  do {
    const char* name = found.cFileName;
    if (lstrcmpA(name, ".") != 0 && lstrcmpA(name, "..") != 0) holds = true;
  } while (!holds && FindNextFileA(search, &found));
  FindClose(search);
  return holds;
}

// The folders of the tree below folderPath, and folderPath itself, that are
// empty. RemoveTree keeps a folder whose files were not all written (the one
// an error stopped in, and every folder above it); once its written files are
// gone it is as empty as the folder was before. Only the tree's own names are
// tried, and a folder that holds anything is not removed.
void RemoveEmptyFolders(const DistributiveList& list, const char* folderPath) {
  char path[MAX_PATH];
  for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
    if (node->children == nullptr) continue;
    if (BoundedCopy(path, folderPath) && BoundedAppend(path, "\\") &&
        BoundedAppend(path, node->name)) {
      RemoveEmptyFolders(*node->children, path);
    }
  }
  RemoveDirectoryA(folderPath);
}

}  // namespace

LauncherError PrepareLayoutFolder(const char* folder, LayoutFolder* layout) {
  char (&fullPath)[MAX_PATH] = layout->path;
  // The folder by its full path, never one that holds anything.
  const DWORD length = GetFullPathNameA(folder, MAX_PATH, fullPath, nullptr);
  if (length == 0 || length >= MAX_PATH) return LauncherError::kFolderNotCreated;
  // Without a trailing backslash, so names join with one (a drive's root
  // keeps it, and holds something anyway).
  if (length > 3 && fullPath[length - 1] == '\\') fullPath[length - 1] = '\0';
  const DWORD attributes = GetFileAttributesA(fullPath);
  layout->existed = attributes != INVALID_FILE_ATTRIBUTES;
  if (layout->existed &&
      ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || HoldsAnything(fullPath))) {
    return LauncherError::kLayoutNotEmpty;
  }
  // Room on its drive, by the rule of the temporary drive.
  char root[MAX_PATH];
  if (!DriveRoot(fullPath, root) || !DriveHasRoom(root)) return LauncherError::kLayoutNoRoom;
  // ExpandTree makes the folder when it is missing.
  return LauncherError::kNone;
}

void RemoveFromLayout(const DistributiveList& tree, const LayoutFolder& layout) {
  RemoveTree(tree, layout.path);
  RemoveEmptyFolders(tree, layout.path);
  // An empty folder that was there before is left there.
  if (layout.existed) CreateDirectoryA(layout.path, nullptr);
}
