#include "launcher/start/library_search.h"

#include <commctrl.h>

#include "common/bounded_text.h"
#include "launcher/start/loaded_function.h"

namespace {

// kernel32 of Windows 8 and later, and of Windows 7 and Vista with the
// update that added it; the 9x family and older NT lack it.
typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

typedef void(WINAPI* InitCommonControlsFn)();
typedef BOOL(WINAPI* InitCommonControlsExFn)(const INITCOMMONCONTROLSEX*);

constexpr const char kCommonControlsFile[] = "comctl32.dll";
constexpr const char kProgressClass[] = "msctls_progress32";

// InitCommonControlsEx where the library has it (4.70 and later), the
// original call otherwise.
void InitialiseProgressClass(HMODULE library) {
  auto initEx = reinterpret_cast<InitCommonControlsExFn>(
      GetProcAddress(library, "InitCommonControlsEx"));
  if (initEx != nullptr) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    if (initEx(&controls)) return;
  }
  auto init = reinterpret_cast<InitCommonControlsFn>(GetProcAddress(library, "InitCommonControls"));
  if (init != nullptr) init();
}

}  // namespace

HMODULE LoadSystemLibrary(const char* file) {
  char path[MAX_PATH];
  const UINT length = GetSystemDirectoryA(path, sizeof path);
  if (length == 0 || length >= sizeof path) return nullptr;
  if (!BoundedAppend(path, "\\") || !BoundedAppend(path, file)) return nullptr;
  return LoadLibraryA(path);
}

void RestrictLibrarySearch() {
  auto restrict =
      LoadedFunction<SetDefaultDllDirectoriesFn>("kernel32.dll", "SetDefaultDllDirectories");
  if (restrict != nullptr) restrict(kSearchSystem32);
}

bool LoadCommonControls() {
  HMODULE library = LoadSystemLibrary(kCommonControlsFile);
  if (library == nullptr) return false;
  InitialiseProgressClass(library);
  // The dialog needs the class, whichever call registered it. The library
  // that registered it stays loaded until the process ends: the progress
  // bar's window procedure lives in it.
  WNDCLASSA progress;
  if (!GetClassInfoA(library, kProgressClass, &progress)) {
    FreeLibrary(library);
    return false;
  }
  return true;
}
