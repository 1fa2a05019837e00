#include "launcher/interactive/interactive_mode.h"

#include "common/bounded_text.h"
#include "launcher/interactive/progress_callback.h"
#include "launcher/interactive/welcome_dialog.h"
#include "launcher/interactive/welcome_dialog_state.h"
#include "launcher/run/launcher_run.h"
#include "launcher/start/library_search.h"

int InteractiveMode::Begin(RunState& state) {
  // Somebody is there: a variable inherited from whoever started this
  // launcher must not keep the setup's boxes from being shown.
  SetEnvironmentVariableA(kUnattendedVariable, nullptr);
  SetEnvironmentVariableA(kLogVariable, nullptr);
  // /LOG: the same step lines as an unattended run; a file that cannot be
  // opened leaves the run without a log.
  if (options_ != nullptr && options_->logPath[0] != '\0' && state.log.Open(options_->logPath)) {
    char text[kLogLineSize];
    BoundedFormat(text, sizeof text, "interactive run of %s", GetCommandLineA());
    state.log.Write("start", text);
  }
  return kExitDone;
}

bool InteractiveMode::TakeTurn(RunState& state) { return state.guard.WaitForTurn(); }

int InteractiveMode::Present(RunState& state, bool* hasLate, LauncherError* late) {
  // The progress bar's window class. Without it the dialog cannot be
  // created, so its failure is the dialog's.
  *late = LauncherError::kDialogNotOpened;
  if (!LoadCommonControls()) {
    *hasLate = true;
    return kExitOtherError;
  }
  // Closed without Next: the user ended the run.
  filesCode_ = kExitInterrupted;
  INT_PTR result = DialogBoxParamA(state.module, MAKEINTRESOURCEA(kWelcomeDialogId), nullptr,
                                   WelcomeDialogProc, reinterpret_cast<LPARAM>(this));
  if (result == -1) {
    *hasLate = true;
    return kExitOtherError;
  }
  return result == kDialogExpanded && state.root.tempDrive != -1 ? kExitDone : filesCode_;
}

int InteractiveMode::RunFilesStep(RunState& state, WelcomeDialogState& dialog) {
  dialog_ = &dialog;
  filesCode_ = PrepareFiles(state, *this, dialog.window);
  dialog_ = nullptr;
  return filesCode_;
}

int InteractiveMode::AskBox(HWND owner, const LauncherQuestion& question) {
  const RunState& state = launcher::state;
  state.log.Write("question", question.text);
  const int answer = MessageBoxA(owner, question.text, kLauncherCaption, question.style);
  state.log.Write("question", answer == IDOK || answer == IDYES ? "answered yes" : "answered no");
  return answer;
}

int InteractiveMode::Ask(HWND owner, const LauncherQuestion& question) {
  const int answer = AskBox(owner, question);
  // A Cancel that reached the dialog while its question was open is the
  // answer Cancel, whatever the box was answered with after it.
  return dialog_ != nullptr && dialog_->cancelled ? IDCANCEL : answer;
}

void InteractiveMode::ShowError(HWND owner, LauncherError error) { ShowErrorBox(owner, error); }

void InteractiveMode::ExpansionStarts() {
  if (dialog_ != nullptr) dialog_->EnterBusy();
}

BOOL InteractiveMode::Progress(ExpandProgress* progress) {
  return dialog_ == nullptr ? TRUE : ProgressCallback(dialog_, progress);
}

void InteractiveMode::ExpansionEnds() {
  if (dialog_ != nullptr) dialog_->busy = false;
}
