#include "launcher/start/library_search.h"

#include <commctrl.h>

#include "launcher/start/system_library.h"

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
void InitialiseProgressClass(const SystemLibrary& library) {
  InitCommonControlsExFn initEx = nullptr;
  if (library.Find("InitCommonControlsEx", initEx)) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    if (initEx(&controls)) return;
  }
  InitCommonControlsFn init = nullptr;
  if (library.Find("InitCommonControls", init)) init();
}

}  // namespace

void RestrictLibrarySearch() {
  SetDefaultDllDirectoriesFn restrict = nullptr;
  if (SystemLibrary::Loaded("kernel32.dll").Find("SetDefaultDllDirectories", restrict)) {
    restrict(kSearchSystem32);
  }
}

bool LoadCommonControls() {
  SystemLibrary library = SystemLibrary::FromSystemFolder(kCommonControlsFile);
  if (!library.Present()) return false;
  InitialiseProgressClass(library);
  // The dialog needs the class, whichever call registered it. The library
  // that registered it stays loaded until the process ends: the progress
  // bar's window procedure lives in it.
  WNDCLASSA progress;
  if (!GetClassInfoA(library.Module(), kProgressClass, &progress)) return false;
  library.Keep();
  return true;
}
