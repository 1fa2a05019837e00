#include "launcher/interactive/welcome_dialog_state.h"

#include <commctrl.h>

#include "common/center_on_screen.h"
#include "launcher/interactive/progress_callback.h"
#include "launcher/interactive/question_box.h"
#include "launcher/interactive/welcome_dialog.h"
#include "launcher/outcome/messages.h"
#include "launcher/start/start_guard.h"

INT_PTR WelcomeDialogState::Handle(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  if (message == WM_COMMAND && wParam == IDOK) {
    // The no-space question's message loop and the pump of a running
    // expansion can both dispatch a second Next; it must find the first one
    // still in charge.
    if (!nextTaken) {
      nextTaken = true;
      run_.log.Write("dialog", "Next");
      OnNext();
    }
    return TRUE;
  }
  if (message == WM_COMMAND && wParam == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  const UINT probe = run_.probeMessage;
  if (message == probe && probe != 0 && wParam == 0) return OnProbe();
  return FALSE;
}

INT_PTR WelcomeDialogState::OnInitDialog() {
  run_.log.Write("dialog", "the welcome dialog is shown");
  if (IsWindow(window)) CenterOnScreen(window);
  SendDlgItemMessageA(window, kProgressBarId, PBM_SETRANGE, 0, MAKELPARAM(0, kProgressRange));
  return TRUE;
}

void WelcomeDialogState::OnNext() {
  // The tree, the drive and the expansion, asked and shown through this
  // dialog; then the dialog ends.
  const bool expanded = run_.next(run_.context, *this);
  EndDialog(window, expanded ? kDialogExpanded : kDialogCancelled);
}

void WelcomeDialogState::EnterBusy() {
  busy = true;
  EnableWindow(GetDlgItem(window, IDOK), FALSE);
  SetFocus(GetDlgItem(window, IDCANCEL));
  ShowWindow(GetDlgItem(window, kExpandingTextId), SW_SHOWNA);
}

void WelcomeDialogState::OnCancel() {
  if (nextTaken && !busy) {
    // Next's question is open (its box runs this message loop): this Cancel
    // is its answer. Nothing has been written and nothing will be.
    cancelled = true;
    return;
  }
  if (!busy) {
    run_.log.Write("dialog", "Cancel: the installation ends");
    EndDialog(window, kDialogCancelled);
    return;
  }
  // Asked from inside the progress callback's pump: on Yes the pump stops,
  // the callback reports the interruption and OnNext ends the dialog.
  if (AskQuestionBox(window, kInterruptQuestion, run_.log) == IDYES) {
    busy = false;
    cancelled = true;
  }
}

INT_PTR WelcomeDialogState::OnProbe() {
  SetForegroundWindow(window);
  SetWindowLongA(window, DWL_MSGRESULT, static_cast<LONG>(launcher::kLauncherAnswer));
  return launcher::kLauncherAnswer;
}
