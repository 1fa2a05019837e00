#include "launcher/layout/layout.h"

#include <string.h>

#include "common/bounded_text.h"
#include "launcher/payload/entry_path.h"
#include "launcher/temp_root/drive_choice.h"

namespace {

// CreateDirectoryA takes a path of at most MAX_PATH - 12 characters (room
// for an 8.3 name below it), terminator included.
constexpr size_t kLongestFolderPath = MAX_PATH - 12 - 1;
constexpr size_t kLongestFilePath = MAX_PATH - 1;

// Tries of a name for the run's own folder before it gives up: each name
// taken already (a run killed earlier, with the same process id) costs one.
constexpr DWORD kStagingNameTries = 64;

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

// The longest "\folder\file" and "\folder" below a folder, in characters.
void LongestPaths(const DistributiveList& list, size_t above, size_t* file, size_t* folder) {
  for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
    const size_t length = above + 1 + strlen(node->name);
    if (node->children != nullptr) {
      if (length > *folder) *folder = length;
      LongestPaths(*node->children, length, file, folder);
    } else if (length > *file) {
      *file = length;
    }
  }
}

// The run's own folder: beside the folder named, or inside it when that is
// a drive's or a share's root (which has no folder beside it). Made with a
// create that fails when the name exists, under a name no other run uses.
bool MakeStagingFolder(LayoutFolder* layout, bool inside) {
  const DWORD seed = GetCurrentProcessId();
  for (DWORD attempt = 0; attempt < kStagingNameTries; ++attempt) {
    const char* join = inside ? (layout->path[lstrlenA(layout->path) - 1] == '\\' ? "" : "\\")
                              : ".";
    if (!BoundedFormat(layout->staging, sizeof layout->staging, "%s%s~mirvo%08x", layout->path,
                       join, static_cast<unsigned>(seed + (attempt << 20)))) {
      return false;
    }
    if (CreateDirectoryA(layout->staging, nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  layout->staging[0] = '\0';
  return false;
}

// The first `count` entries of the walk of list under folderPath, the ones
// an expansion made (ExpandTree's count), each folder after its entries.
// Only those names are removed: whatever else is there (planted meanwhile)
// stays, and so does the folder that holds it.
void RemoveMade(const DistributiveList& list, const char* folderPath, uint32_t& count) {
  EntryPath path(folderPath);
  if (!path.Valid()) return;
  for (const DistributiveNode* node = list.head; node != nullptr && count > 0; node = node->next) {
    --count;
    const char* entryPath = path.With(node->name);
    if (node->children != nullptr) {
      RemoveMade(*node->children, entryPath, count);
      RemoveDirectoryA(path.With(node->name));
    } else {
      DeleteFileA(entryPath);
    }
  }
}

// Moves the top entries named before `end` (null: all) from one folder into
// another; false, with the entry that failed in *failed, when one cannot be.
bool MoveTopEntries(const DistributiveList& tree, const char* from, const char* to,
                    const DistributiveNode* end, const DistributiveNode** failed) {
  EntryPath source(from), target(to);
  if (!source.Valid() || !target.Valid()) {
    *failed = tree.head;
    return false;
  }
  for (const DistributiveNode* node = tree.head; node != end; node = node->next) {
    if (!MoveFileA(source.With(node->name), target.With(node->name))) {
      *failed = node;
      return false;
    }
  }
  return true;
}

// What the name's taker means for this run: another layout (or anything
// else) has the name, or it cannot be written.
LauncherError PlacementError(const char* taken) {
  return GetFileAttributesA(taken) != INVALID_FILE_ATTRIBUTES ? LauncherError::kLayoutNotEmpty
                                                             : LauncherError::kFolderNotCreated;
}

// The written layout put in place. A rename fails when its target exists, so
// of two layouts into one folder at once only the first to rename wins; the
// other one's files are still all in its own folder.
LauncherError PlaceLayout(const DistributiveList& tree, const LayoutFolder& layout) {
  if (!layout.existed) {
    if (MoveFileA(layout.staging, layout.path)) return LauncherError::kNone;
    return PlacementError(layout.path);
  }
  // An existing empty folder stays the administrator's (its security, a
  // share on it, a prompt whose current folder it is): its top folders go
  // into it, disk1 first, so the first move decides between two layouts.
  const DistributiveNode* failed = nullptr;
  if (MoveTopEntries(tree, layout.staging, layout.path, nullptr, &failed)) {
    RemoveDirectoryA(layout.staging);
    return LauncherError::kNone;
  }
  char taken[MAX_PATH];
  const bool named = BoundedFormat(taken, sizeof taken, "%s\\%s", layout.path, failed->name);
  const LauncherError error = named ? PlacementError(taken) : LauncherError::kFolderNotCreated;
  // What moved already goes back, so that it is removed as this run's.
  const DistributiveNode* notBack = nullptr;
  MoveTopEntries(tree, layout.path, layout.staging, failed, &notBack);
  return error;
}

// The folder named may take a layout: missing, or an empty folder, on a
// drive with room.
LauncherError CheckLayoutFolder(LayoutFolder* layout) {
  const DWORD attributes = GetFileAttributesA(layout->path);
  layout->existed = attributes != INVALID_FILE_ATTRIBUTES;
  if (layout->existed &&
      ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || HoldsAnything(layout->path))) {
    return LauncherError::kLayoutNotEmpty;
  }
  // Room on its drive, by the rule of the temporary drive.
  char root[MAX_PATH];
  if (!DriveRoot(layout->path, root) || !DriveHasRoom(root)) return LauncherError::kLayoutNoRoom;
  return LauncherError::kNone;
}

// True when the path is its drive's or its share's root.
bool IsRoot(const char* path) {
  char root[MAX_PATH];
  if (!DriveRoot(path, root)) return false;
  const int rootLength = lstrlenA(root), length = lstrlenA(path);
  return length == rootLength || (length + 1 == rootLength && root[length] == '\\');
}

}  // namespace

size_t LayoutFolderLimit(const DistributiveList& tree) {
  size_t file = 0, folder = 0;
  LongestPaths(tree, 0, &file, &folder);
  const size_t byFile = kLongestFilePath - kLayoutStagingSuffixLength - file;
  const size_t byFolder = kLongestFolderPath - kLayoutStagingSuffixLength - folder;
  return byFile < byFolder ? byFile : byFolder;
}

bool NameLayoutFolder(const char* folder, const DistributiveList& tree, LayoutFolder* layout,
                      size_t* limit) {
  *limit = LayoutFolderLimit(tree);
  char (&fullPath)[MAX_PATH] = layout->path;
  const DWORD length = GetFullPathNameA(folder, MAX_PATH, fullPath, nullptr);
  if (length == 0 || length >= MAX_PATH) {
    fullPath[0] = '\0';
    return false;
  }
  // Without a trailing backslash, so names join with one (a drive's root
  // keeps it, and holds something anyway).
  if (length > 3 && fullPath[length - 1] == '\\') fullPath[length - 1] = '\0';
  return static_cast<size_t>(lstrlenA(fullPath)) <= *limit;
}

LauncherError LayOut(const DistributiveList& tree, LayoutFolder* layout, HMODULE module,
                     ExpandCallback callback, void* context, ExpandProgress* progress) {
  LauncherError error = CheckLayoutFolder(layout);
  if (error != LauncherError::kNone) return error;
  if (!MakeStagingFolder(layout, IsRoot(layout->path))) return LauncherError::kFolderNotCreated;
  uint32_t made = 0;
  error = ExpandTree(tree, layout->staging, module, callback, context, progress, &made);
  if (error == LauncherError::kNone) error = PlaceLayout(tree, *layout);
  if (error != LauncherError::kNone) {
    RemoveMade(tree, layout->staging, made);
    RemoveDirectoryA(layout->staging);
  }
  return error;
}
