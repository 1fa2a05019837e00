#include "launcher/payload/remove_tree.h"

#include <windows.h>

#include <string.h>

#include "common/ascii_name.h"
#include "launcher/payload/entry_path.h"

namespace {

// InstallShield's self-deleting helper is still running for a moment after
// the setup program returns; while its image is mapped, deleting it is
// refused with access denied.
constexpr const char kSelfDeleterName[] = "_isdel.exe";
constexpr int kSelfDeleterRetries = 10;
constexpr DWORD kSelfDeleterRetryDelayMs = 1000;

bool DeleteTreeFile(const DistributiveNode& node, const char* filePath) {
  if (DeleteFileA(filePath)) return true;
  if (GetLastError() != ERROR_ACCESS_DENIED || !EqualIgnoringAsciiCase(node.name, kSelfDeleterName)) {
    return false;
  }
  for (int attempt = 0; attempt < kSelfDeleterRetries; ++attempt) {
    Sleep(kSelfDeleterRetryDelayMs);
    if (DeleteFileA(filePath)) return true;
  }
  return false;
}

// A folder that is the process's current directory cannot be removed.
void LeaveIfCurrent(const char* folderPath) {
  char current[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, current);
  if (length == 0 || length >= MAX_PATH) return;
  if (EqualIgnoringAsciiCase(current, folderPath)) SetCurrentDirectoryA("..");
}

}  // namespace

bool RemoveTree(const DistributiveList& list, const char* folderPath) {
  bool allFilesDeleted = true;
  {
    EntryPath path(folderPath);
    if (!path.Valid()) return false;
    for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
      const char* entryPath = path.With(node->name);
      if (node->children != nullptr) {
        // A subfolder left behind shows itself when this folder cannot go.
        RemoveTree(*node->children, entryPath);
      } else if (!DeleteTreeFile(*node, entryPath)) {
        allFilesDeleted = false;
      }
    }
  }
  if (!allFilesDeleted) return false;

  LeaveIfCurrent(folderPath);
  return RemoveDirectoryA(folderPath) != FALSE;
}
