#include "standins/setup_engine/support_folder.h"

#include "common/bounded_text.h"

bool SupportFolder::Create() {
  char temp[MAX_PATH];
  DWORD n = GetTempPathA(sizeof temp, temp);
  if (n == 0 || n >= sizeof temp) return false;
  // GetTempFileNameA reserves a unique name as a file; the folder takes its place.
  if (GetTempFileNameA(temp, "mis", 0, path_) == 0) return false;
  DeleteFileA(path_);
  if (!CreateDirectoryA(path_, nullptr)) {
    path_[0] = '\0';
    return false;
  }
  return true;
}

bool SupportFolder::Remove() {
  if (path_[0] == '\0') return true;
  char pattern[MAX_PATH];
  if (!BoundedFormat(pattern, sizeof pattern, "%s\\*", path_)) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      char file[MAX_PATH];
      if (BoundedFormat(file, sizeof file, "%s\\%s", path_, found.cFileName)) {
        SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(file);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  if (!RemoveDirectoryA(path_)) return false;
  path_[0] = '\0';
  return true;
}
