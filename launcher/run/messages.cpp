#include "launcher/run/messages.h"

#include "launcher/run/run_mode.h"
#include "launcher/run/run_state.h"

void ShowErrorBox(HWND owner, LauncherError error) {
  MessageBoxA(owner, ErrorRow(error).text, kLauncherCaption, MB_OK | MB_ICONERROR);
}

void ShowLauncherError(HWND owner, LauncherError error) {
  RunState& state = launcher::state;
  if (state.mode == nullptr) {
    ShowErrorBox(owner, error);
    return;
  }
  state.NoteError(error);
  state.mode->ShowError(owner, error);
}
