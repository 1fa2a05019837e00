#include "extension/migration/file_types.h"

#include <windows.h>

namespace {
typedef int(__stdcall* RegisterFileTypes)(int argument, const char* folder);
}  // namespace

void RunFileTypeRegistration(const char* libraryPath, const char* folder) {
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  HMODULE library = LoadLibraryExA(libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library != nullptr) {
    RegisterFileTypes registerFileTypes = reinterpret_cast<RegisterFileTypes>(
        GetProcAddress(library, kFileTypeRegistrationExport));
    if (registerFileTypes != nullptr) registerFileTypes(kFileTypeRegistrationArgument, folder);
    FreeLibrary(library);
  }
  SetCursor(previous);
}
