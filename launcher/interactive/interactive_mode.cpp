#include "launcher/interactive/interactive_mode.h"

#include "common/bounded_text.h"
#include "launcher/interactive/progress_callback.h"
#include "launcher/interactive/question_box.h"
#include "launcher/interactive/welcome_dialog.h"
#include "launcher/run/launcher_run.h"
#include "launcher/start/library_search.h"

namespace {

bool FilesStepOfTheMode(void* context, WelcomeDialogState& dialog) {
  return static_cast<InteractiveMode*>(context)->FilesStepInDialog(dialog);
}

}  // namespace

int InteractiveMode::Begin(RunState& state) {
  state_ = &state;
  // Somebody is there: a variable inherited from whoever started this
  // launcher must not keep the setup's boxes from being shown.
  SetEnvironmentVariableA(kUnattendedVariable, nullptr);
  SetEnvironmentVariableA(kLogVariable, nullptr);
  SetEnvironmentVariableA(kResultVariable, nullptr);
  // /LOG: the same step lines as an unattended run; a file that cannot be
  // opened leaves the run without a log.
  if (options_ != nullptr && options_->logPath[0] != '\0' && state.log.Open(options_->logPath)) {
    state.log.WriteFormat("start", "interactive run of %s", GetCommandLineA());
  }
  return kExitDone;
}

bool InteractiveMode::TakeTurn(RunState& state) {
  return state.guard.WaitForTurn(state.distributiveMessage);
}

int InteractiveMode::FilesStep(RunState& state, LauncherError* late) {
  // The progress bar's window class. Without it the dialog cannot be
  // created, so its failure is the dialog's.
  if (!LoadCommonControls()) {
    *late = LauncherError::kDialogNotOpened;
    return kExitOtherError;
  }
  // Closed without Next: the user ended the run.
  filesCode_ = kExitInterrupted;
  const WelcomeDialogRun run = DialogRun(state);
  INT_PTR result = DialogBoxParamA(state.module, MAKEINTRESOURCEA(kWelcomeDialogId), nullptr,
                                   WelcomeDialogProc, reinterpret_cast<LPARAM>(&run));
  if (result == -1) {
    *late = LauncherError::kDialogNotOpened;
    return kExitOtherError;
  }
  return result == kDialogExpanded && state.root.tempDrive != -1 ? kExitDone : filesCode_;
}

WelcomeDialogRun InteractiveMode::DialogRun(RunState& state) {
  state_ = &state;
  return WelcomeDialogRun{state.log, state.distributiveMessage, FilesStepOfTheMode, this};
}

bool InteractiveMode::FilesStepInDialog(WelcomeDialogState& dialog) {
  dialog_ = &dialog;
  filesCode_ = PrepareFiles(*state_, *this, dialog.window);
  dialog_ = nullptr;
  return filesCode_ == kExitDone;
}

int InteractiveMode::Ask(HWND owner, const LauncherQuestion& question) {
  const int answer = AskQuestionBox(owner, question, state_->log);
  // A Cancel that reached the dialog while its question was open is the
  // answer Cancel, whatever the box was answered with after it.
  return dialog_ != nullptr && dialog_->cancelled ? IDCANCEL : answer;
}

void InteractiveMode::ShowError(HWND owner, LauncherError error, const char* detail) {
  char text[kErrorTextSize];
  FormatErrorText(error, detail, text, sizeof text);
  MessageBoxA(owner, text, kLauncherCaption, MB_OK | MB_ICONERROR);
}

void InteractiveMode::ExpansionStarts() {
  if (dialog_ != nullptr) dialog_->EnterBusy();
}

BOOL InteractiveMode::Progress(ExpandProgress* progress) {
  return dialog_ == nullptr ? TRUE : ProgressCallback(dialog_, progress);
}

void InteractiveMode::ExpansionEnds() {
  if (dialog_ != nullptr) dialog_->busy = false;
}
