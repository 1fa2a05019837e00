#include "extension/comctl/update_dialog.h"

#include "common/center_on_screen.h"
#include "extension/extension_state.h"
#include "extension/resource_ids.h"
#include "extension/comctl/updater_process.h"

namespace {

// The system's wait cursor for as long as this lives; then the cursor it
// replaced comes back.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

void Initialize(HWND dialog) {
  if (dialog != nullptr && IsWindow(dialog)) CenterOnScreen(dialog);
  PostMessageA(dialog, extension::installerMessage, 0, 0);
}

// The thread blocks while the updater runs, so this one painting is all the
// user sees of the dialog until it closes.
void ShowAndPaint(HWND dialog) {
  ShowWindow(dialog, SW_SHOWNORMAL);
  UpdateWindow(dialog);
}

void RunUpdate(HWND dialog) {
  ShowAndPaint(dialog);
  char updaterPath[MAX_PATH];
  char commandLine[kUpdaterCommandLineSize];
  bool ready = GetUpdaterPath(updaterPath) && BuildUpdaterCommandLine(updaterPath, commandLine);
  if (ready) {
    WaitCursor wait;
    RunUpdaterAndWait(commandLine);
  }
  EndDialog(dialog, 1);
}

}  // namespace

INT_PTR RunUpdateProgressDialog(HWND owner) {
  return DialogBoxParamA(extension::module, MAKEINTRESOURCEA(IDD_UPDATE_PROGRESS), owner,
                         UpdateProgressDialogProc, 0);
}

INT_PTR CALLBACK UpdateProgressDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    Initialize(dialog);
    return TRUE;
  }
  if (message == extension::installerMessage && wParam == 0) {
    RunUpdate(dialog);
    return TRUE;
  }
  return FALSE;
}
