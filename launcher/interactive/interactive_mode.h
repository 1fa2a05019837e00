#pragma once
// The interactive run: the welcome dialog's Next starts the files step, the
// user answers the questions, errors are message boxes, and the progress bar
// moves while the dialog's pump keeps it answering.
#include "launcher/run/run_mode.h"
#include "launcher/start/launch_options.h"

struct WelcomeDialogState;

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
  int Present(RunState& state, bool* hasLate, LauncherError* late) override;
  int Ask(HWND owner, const LauncherQuestion& question) override;
  void ShowError(HWND owner, LauncherError error) override;
  void ExpansionStarts() override;
  BOOL Progress(ExpandProgress* progress) override;
  void ExpansionEnds() override;
  bool EndRequested() override { return false; }

  // The dialog's Next: the files step, asked and shown through this dialog.
  // The code it ended with.
  int RunFilesStep(RunState& state, WelcomeDialogState& dialog);

  // A question as a box owned by owner, its text and its answer logged: the
  // one way the interactive run asks, from the files step and from the
  // dialog's Cancel alike.
  static int AskBox(HWND owner, const LauncherQuestion& question);

 private:
  const LaunchOptions* options_;
  WelcomeDialogState* dialog_ = nullptr;  // while its Next runs
  int filesCode_ = kExitInterrupted;
};
