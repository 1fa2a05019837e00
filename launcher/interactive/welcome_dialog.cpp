#include "launcher/interactive/welcome_dialog.h"

#include <new>

#include "launcher/interactive/welcome_dialog_state.h"

namespace {

// lParam: the WelcomeDialogRun of the run that opened the dialog.
WelcomeDialogState* AttachState(HWND window, LPARAM lParam) {
  const auto* run = reinterpret_cast<const WelcomeDialogRun*>(lParam);
  if (run == nullptr) return nullptr;
  auto* state = new (std::nothrow) WelcomeDialogState(window, *run);
  if (state != nullptr) SetWindowLongA(window, DWL_USER, reinterpret_cast<LONG>(state));
  return state;
}

WelcomeDialogState* AttachedState(HWND window) {
  return reinterpret_cast<WelcomeDialogState*>(GetWindowLongA(window, DWL_USER));
}

void ReleaseState(HWND window, WelcomeDialogState* state) {
  SetWindowLongA(window, DWL_USER, 0);
  delete state;
}

}  // namespace

INT_PTR CALLBACK WelcomeDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WelcomeDialogState* state =
      message == WM_INITDIALOG ? AttachState(window, lParam) : AttachedState(window);
  if (state == nullptr) {
    // Without its state (or without a run to belong to) the dialog could
    // answer none of its buttons; close it as if cancelled rather than leave
    // the user a dead window.
    if (message == WM_INITDIALOG) EndDialog(window, kDialogCancelled);
    return FALSE;
  }
  INT_PTR result = state->Handle(message, wParam, lParam);
  if (message == WM_NCDESTROY) ReleaseState(window, state);
  return result;
}
