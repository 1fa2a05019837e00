// The floor of the launcher's start-up: a program that shows the launcher's
// own welcome dialog template (from the same resource script) with nothing
// before it but the progress bar's class, and a dialog procedure that only
// ends the dialog on Cancel.
#include <windows.h>
#include <commctrl.h>

#include "launcher/resource_ids.h"

namespace {

INT_PTR CALLBACK FloorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (wParam == IDCANCEL || wParam == IDOK)) {
    EndDialog(dialog, 2);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_WELCOME), nullptr, FloorDialog, 0);
  return 0;
}
