#include "launcher/payload/expand_tree.h"

#include <string.h>

#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/entry_path.h"

LauncherError ExpandTree(const DistributiveList& list, const char* folderPath, HMODULE module,
                         ExpandCallback callback, void* context, ExpandProgress* progress) {
  if (!callback(context, progress)) return LauncherError::kInterrupted;

  if (GetFileAttributesA(folderPath) == INVALID_FILE_ATTRIBUTES &&
      !CreateDirectoryA(folderPath, nullptr)) {
    return LauncherError::kFolderNotCreated;
  }

  EntryPath path(folderPath);
  if (!path.Valid()) return LauncherError::kFolderNotCreated;

  for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
    if (!callback(context, progress)) return LauncherError::kInterrupted;
    const char* entryPath = path.With(node->name);
    const LauncherError error =
        node->children != nullptr
            ? ExpandTree(*node->children, entryPath, module, callback, context, progress)
            : ExpandFile(*node, entryPath, module, progress);
    if (error != LauncherError::kNone) return error;
  }
  return LauncherError::kNone;
}

LauncherError ExpandFile(const DistributiveNode& node, const char* filePath, HMODULE module,
                         ExpandProgress* progress) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(node.resourceId),
                              MAKEINTRESOURCEA(kDistributiveResourceType));
  if (found == nullptr) return LauncherError::kResourceNotFound;

  DWORD resourceSize = SizeofResource(module, found);
  if (resourceSize == 0) return LauncherError::kResourceNotSized;
  // A resource may be longer than its file (resources are padded); only the
  // first node.size bytes are the file.
  if (resourceSize < node.size) return LauncherError::kResourceWrongSize;

  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return LauncherError::kResourceNotLoaded;
  const void* bytes = LockResource(loaded);
  if (bytes == nullptr) return LauncherError::kResourceNotLocked;

  if (DistributiveChecksum(bytes, node.size) != node.checksum) {
    return LauncherError::kChecksumIncorrect;
  }

  HFILE file = _lcreat(filePath, 0);
  if (file == HFILE_ERROR) return LauncherError::kFileNotCreated;
  UINT written = _lwrite(file, static_cast<LPCCH>(bytes), node.size);
  _lclose(file);
  if (written != node.size) return LauncherError::kFileNotWritten;

  progress->filesDone += 1;
  progress->bytesDone += node.size;
  return LauncherError::kNone;
}
