/*
 * Walks a tree of nodes depth first and recreates it on disk from resources in a module.
 * ExpandTree makes the folder, then passes nodes with children to itself and the rest to
 * ExpandFile. The first false ends the whole walk, and one progress record is shared by all
 * levels.
 */
#include "launcher/payload/expand.h"

#include <string.h>

#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/entry_path.h"
#include "launcher/run/messages.h"

namespace {

bool Fail(HWND owner, LauncherError error) {
  ShowLauncherError(owner, error);
  return false;
}

}  // namespace

bool ExpandTree(const DistributiveList& list, const char* folderPath, HWND owner, HMODULE module,
                ExpandCallback callback, void* context, ExpandProgress* progress) {
  // For a subfolder this follows the call the parent's loop made for the same node, so a folder
  // entry takes two calls and a file one.
  if (!callback(context, progress)) return false;

  if (GetFileAttributesA(folderPath) == INVALID_FILE_ATTRIBUTES &&
      !CreateDirectoryA(folderPath, nullptr)) {
    return Fail(owner, LauncherError::kFolderNotCreated);
  }

  EntryPath path(folderPath);
  if (!path.Valid()) return false;

  for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
    if (!callback(context, progress)) return false;
    const char* entryPath = path.With(node->name);
    // entryPath lies in this level's buffer; the nested call copies it into its own EntryPath
    // before this loop reuses the buffer.
    bool ok = node->children != nullptr
                  ? ExpandTree(*node->children, entryPath, owner, module, callback, context,
                               progress)
                  : ExpandFile(*node, entryPath, owner, module, progress);
    if (!ok) return false;
  }
  return true;
}

bool ExpandFile(const DistributiveNode& node, const char* filePath, HWND owner, HMODULE module,
                ExpandProgress* progress) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(node.resourceId),
                              MAKEINTRESOURCEA(kDistributiveResourceType));
  if (found == nullptr) return Fail(owner, LauncherError::kResourceNotFound);

  DWORD resourceSize = SizeofResource(module, found);
  if (resourceSize == 0) return Fail(owner, LauncherError::kResourceNotSized);
  // A resource may be longer than its file (resources are padded); only the
  // first node.size bytes are the file.
  if (resourceSize < node.size) return Fail(owner, LauncherError::kResourceWrongSize);

  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return Fail(owner, LauncherError::kResourceNotLoaded);
  const void* bytes = LockResource(loaded);
  if (bytes == nullptr) return Fail(owner, LauncherError::kResourceNotLocked);

  if (DistributiveChecksum(bytes, node.size) != node.checksum) {
    return Fail(owner, LauncherError::kChecksumIncorrect);
  }

  // _lcreat empties a file that already exists, so it waits until the resource has passed its
  // checks.
  HFILE file = _lcreat(filePath, 0);
  if (file == HFILE_ERROR) return Fail(owner, LauncherError::kFileNotCreated);
  UINT written = _lwrite(file, static_cast<LPCCH>(bytes), node.size);
  // Closed before the count is compared, so a short write leaks no handle.
  _lclose(file);
  if (written != node.size) return Fail(owner, LauncherError::kFileNotWritten);

  // Counted only after a full write, so the callback sees finished files only.
  progress->filesDone += 1;
  progress->bytesDone += node.size;
  return true;
}
