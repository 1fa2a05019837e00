#include "extension/migration/shortcuts.h"

#include <shlobj.h>
#include <string.h>

#include "common/bounded_text.h"
#include "common/platform_family.h"

namespace {

enum class EntryKind { kFile, kFolder };

struct GroupEntry {
  const char* name;
  EntryKind kind;
};

// The folder "Utilities" comes after its entries, so that it is empty by then.
constexpr GroupEntry kOldGroupEntries[] = {
    {"Utilities\\Album manager.lnk", EntryKind::kFile},
    {"Utilities\\Search.lnk", EntryKind::kFile},
    {"Utilities\\Zoom.lnk", EntryKind::kFile},
    {"Utilities\\Quick access in Taskbar.lnk", EntryKind::kFile},
    {"Utilities", EntryKind::kFolder},
    {"Velandrisca 1.1.lnk", EntryKind::kFile},
    {"Velandrisca Help.lnk", EntryKind::kFile},
    {"Velandrisca ReadMe.lnk", EntryKind::kFile},
    {"Velandrisca ReadMe (html).lnk", EntryKind::kFile},
    {"Velandrisca Web site.url", EntryKind::kFile},
    {"Velandrisca Order info.lnk", EntryKind::kFile},
    {"Velandrisca 1.1 License.lnk", EntryKind::kFile},
};

constexpr char kOldGroupName[] = "Velandrisca 1.1";
constexpr char kOldDesktopShortcut[] = "Velandrisca 1.1.lnk";

typedef void (*RemoveInFolder)(const char* folder);

// Locates a special folder, runs remove on its path and frees the item list
// through the shell's allocator, which is obtained once and kept in
// *allocator for the next folder.
void RemoveInSpecialFolder(int folder, RemoveInFolder remove, IMalloc** allocator) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &items)) || items == nullptr) return;
  char path[kShellPathSize];
  if (SHGetPathFromIDListA(items, path)) remove(path);
  if (*allocator == nullptr && FAILED(SHGetMalloc(allocator))) {
    *allocator = nullptr;
    return;  // without the allocator the list cannot be given back
  }
  (*allocator)->Free(items);
}

}  // namespace

bool AppendPathComponent(char (&path)[kShellPathSize], const char* name) {
  size_t length = strlen(path);
  if (length == 0) return false;
  bool separated = path[length - 1] == '\\' || path[length - 1] == '/';
  size_t needed = length + (separated ? 0 : 1) + strlen(name);
  if (needed >= kShellPathSize) return false;
  if (!separated) path[length++] = '\\';
  memcpy(path + length, name, strlen(name) + 1);
  return true;
}

void RemoveOldProgramGroup(const char* programsFolder) {
  char group[kShellPathSize];
  if (!BoundedCopy(group, programsFolder)) return;
  if (!AppendPathComponent(group, kOldGroupName)) return;
  for (const GroupEntry& entry : kOldGroupEntries) {
    char path[kShellPathSize];
    if (!BoundedFormat(path, sizeof path, "%s\\%s", group, entry.name)) continue;
    if (entry.kind == EntryKind::kFolder)
      RemoveDirectoryA(path);
    else
      DeleteFileA(path);
  }
  // Only an empty folder goes: foreign entries keep the group.
  RemoveDirectoryA(group);
}

void RemoveOldDesktopShortcut(const char* desktopFolder) {
  char path[kShellPathSize];
  if (!BoundedCopy(path, desktopFolder)) return;
  if (!AppendPathComponent(path, kOldDesktopShortcut)) return;
  DeleteFileA(path);
}

void RemoveOldShortcuts() {
  // 1.1 installed its shortcuts for all users where the system has them.
  bool nt = IsNtFamily();
  IMalloc* allocator = nullptr;
  RemoveInSpecialFolder(nt ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS, RemoveOldProgramGroup,
                        &allocator);
  // The desktop shortcut goes even when the Start menu could not be located.
  RemoveInSpecialFolder(nt ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY,
                        RemoveOldDesktopShortcut, &allocator);
  if (allocator != nullptr) allocator->Release();
}
