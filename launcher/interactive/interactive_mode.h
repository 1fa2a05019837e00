#pragma once
// The interactive run: the welcome dialog's Next starts the files step, the
// user answers the questions, errors are message boxes, and the progress bar
// moves while the dialog's pump keeps it answering.
#include "launcher/interactive/welcome_dialog_state.h"
#include "launcher/run/run_mode.h"
#include "launcher/start/launch_options.h"

class InteractiveMode final : public RunMode {
 public:
  // options: the /LOG of the command line (null: no log).
  explicit InteractiveMode(const LaunchOptions* options = nullptr) : options_(options) {}
  InteractiveMode(const InteractiveMode&) = delete;
  InteractiveMode& operator=(const InteractiveMode&) = delete;

  int Begin(RunState& state) override;
  // Waits while another launcher starts; false once another one's dialog
  // has answered (it is then in front).
  bool TakeTurn(RunState& state) override;
  // The Common Controls, then the dialog until it ends.
  int FilesStep(RunState& state, LauncherError* late) override;
  int Ask(HWND owner, const LauncherQuestion& question) override;
  // A box owned by owner (may be null) with the error's text and icon.
  void ShowError(HWND owner, LauncherError error, const char* detail = nullptr) override;
  void ExpansionStarts() override;
  BOOL Progress(ExpandProgress* progress) override;
  void ExpansionEnds() override;
  bool EndRequested() override { return false; }

  // The welcome dialog's init parameter for a run of state: its Next runs
  // the files step, asked and shown through the dialog, by this mode.
  WelcomeDialogRun DialogRun(RunState& state);
  // The dialog's Next: the files step, through this dialog. True once every
  // file is written.
  bool FilesStepInDialog(WelcomeDialogState& dialog);

 private:

  const LaunchOptions* options_;
  RunState* state_ = nullptr;             // from Begin, or from DialogRun
  WelcomeDialogState* dialog_ = nullptr;  // while its Next runs
  int filesCode_ = kExitInterrupted;
};
