#include "standins/setup_engine/cabinet.h"

#include <windows.h>
#include <setupapi.h>

#include "common/bounded_text.h"

namespace {

struct Extraction {
  const char* folder;
  int count;
  bool failed;
};

// Creates the folders on the way to a file's path (not the file itself).
void CreateFoldersFor(const char* path) {
  char partial[MAX_PATH];
  BoundedCopy(partial, path);
  for (char* p = partial; *p != '\0'; ++p) {
    if (*p != '\\' || p == partial) continue;
    *p = '\0';
    CreateDirectoryA(partial, nullptr);
    *p = '\\';
  }
}

UINT CALLBACK OnCabinetEvent(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
  Extraction* extraction = static_cast<Extraction*>(context);
  switch (notification) {
    case SPFILENOTIFY_FILEINCABINET: {
      FILE_IN_CABINET_INFO_A* info = reinterpret_cast<FILE_IN_CABINET_INFO_A*>(param1);
      if (!BoundedFormat(info->FullTargetName, sizeof info->FullTargetName, "%s\\%s",
                         extraction->folder, info->NameInCabinet)) {
        extraction->failed = true;
        return FILEOP_ABORT;
      }
      CreateFoldersFor(info->FullTargetName);
      return FILEOP_DOIT;
    }
    case SPFILENOTIFY_FILEEXTRACTED: {
      const FILEPATHS_A* paths = reinterpret_cast<const FILEPATHS_A*>(param1);
      if (paths->Win32Error != NO_ERROR) {
        extraction->failed = true;
        return paths->Win32Error;
      }
      ++extraction->count;
      return NO_ERROR;
    }
    case SPFILENOTIFY_NEEDNEWCABINET:
      // Our cabinets are never split across disks.
      extraction->failed = true;
      return ERROR_FILE_NOT_FOUND;
  }
  return NO_ERROR;
}

}  // namespace

bool ExtractCabinet(const char* cabinet, const char* folder, int* count) {
  Extraction extraction = {folder, 0, false};
  BOOL read = SetupIterateCabinetA(cabinet, 0, OnCabinetEvent, &extraction);
  *count = extraction.count;
  return read && !extraction.failed && extraction.count > 0;
}
