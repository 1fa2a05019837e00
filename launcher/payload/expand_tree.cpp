#include "launcher/payload/expand_tree.h"

#include <string.h>

#include "common/platform_family.h"
#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/entry_path.h"

namespace {

// A folder of the expansion held open, without delete sharing, while its
// entries are written: nobody can rename it away and put a link in its
// place meanwhile, so every file goes into the folder that was made (or
// checked) there. Opened without following a link: a link found instead is
// not held (Holds() is false). The 9x family opens no folder and has no
// links: nothing is held there, and nothing needs to be.
class FolderHold {
 public:
  explicit FolderHold(const char* path)
      : handle_(CreateFileA(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr)),
        // Read after the open, so the name can no longer change: it is what
        // the handle holds (a link opened as itself, on Windows), and under
        // Wine, which opens a host link's target even so, only the name
        // shows the link. (GetFileInformationByHandle would tell the same
        // from the handle, but Wine answers it with a query of the volume
        // that cost more than the whole expansion's writes.)
        nameAttributes_(GetFileAttributesA(path)) {}
  ~FolderHold() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  // False when what the name leads to now is a link, or no folder; true
  // where the platform cannot open a folder at all (the 9x family).
  bool Holds() const {
    return IsPlainFolder(nameAttributes_) && (handle_ != INVALID_HANDLE_VALUE || !IsNtFamily());
  }

 private:
  static bool IsPlainFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  }

  HANDLE handle_;
  DWORD nameAttributes_;
};

struct Walk {
  HMODULE module;
  ExpandCallback callback;
  void* context;
  ExpandProgress* progress;
  uint32_t made;
};

// The entries of a folder that exists and is this expansion's.
LauncherError ExpandEntries(const DistributiveList& list, const char* folderPath, Walk& walk) {
  const FolderHold held(folderPath);
  if (!held.Holds()) return LauncherError::kFolderNotCreated;
  EntryPath path(folderPath);
  if (!path.Valid()) return LauncherError::kFolderNotCreated;

  for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
    if (!walk.callback(walk.context, walk.progress)) return LauncherError::kInterrupted;
    const char* entryPath = path.With(node->name);
    LauncherError error;
    if (node->children != nullptr) {
      // The folder's own step, as for the top folder.
      if (!walk.callback(walk.context, walk.progress)) return LauncherError::kInterrupted;
      // Made here, or not used: a name that exists may be anything (a link
      // to another folder planted since the last step).
      if (!CreateDirectoryA(entryPath, nullptr)) return LauncherError::kFolderNotCreated;
      ++walk.made;
      error = ExpandEntries(*node->children, entryPath, walk);
    } else {
      bool created = false;
      error = ExpandFile(*node, entryPath, walk.module, walk.progress, &created);
      if (created) ++walk.made;
    }
    if (error != LauncherError::kNone) return error;
  }
  return LauncherError::kNone;
}

}  // namespace

LauncherError ExpandTree(const DistributiveList& list, const char* folderPath, HMODULE module,
                         ExpandCallback callback, void* context, ExpandProgress* progress,
                         uint32_t* made) {
  if (made != nullptr) *made = 0;
  if (!callback(context, progress)) return LauncherError::kInterrupted;

  // The top folder is the caller's (the temporary root it made, a layout's
  // folder of its own), or made here when missing.
  if (GetFileAttributesA(folderPath) == INVALID_FILE_ATTRIBUTES &&
      !CreateDirectoryA(folderPath, nullptr)) {
    return LauncherError::kFolderNotCreated;
  }

  Walk walk = {module, callback, context, progress, 0};
  const LauncherError error = ExpandEntries(list, folderPath, walk);
  if (made != nullptr) *made = walk.made;
  return error;
}

LauncherError ExpandFile(const DistributiveNode& node, const char* filePath, HMODULE module,
                         ExpandProgress* progress, bool* created) {
  if (created != nullptr) *created = false;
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

  // A new file or none: CREATE_NEW never opens what is there (a file, or a
  // link to one elsewhere), so nothing of anyone else's is truncated. Not
  // shared while it is written: nobody reads half a file.
  HANDLE file = CreateFileA(filePath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LauncherError::kFileNotCreated;
  if (created != nullptr) *created = true;
  DWORD written = 0;
  const BOOL wrote = node.size == 0 || WriteFile(file, bytes, node.size, &written, nullptr);
  CloseHandle(file);
  if (!wrote || written != node.size) return LauncherError::kFileNotWritten;

  progress->filesDone += 1;
  progress->bytesDone += node.size;
  return LauncherError::kNone;
}
