#pragma once
// The state of one welcome dialog and the handling of its messages.
#include <windows.h>

#include "common/step_log.h"

struct WelcomeDialogState;

// What the dialog's Next starts, with the run's context: the files step,
// asked and shown through the dialog. True once every file is written.
using WelcomeDialogNext = bool (*)(void* context, WelcomeDialogState& dialog);

// The run a welcome dialog belongs to, handed to it as its init parameter.
// The dialog knows no more of the run than this.
struct WelcomeDialogRun {
  const StepLog& log;  // where its steps are written
  UINT probeMessage;   // the registered "MIRVOMSG_DST" a second launcher sends
  WelcomeDialogNext next;
  void* context;
};

struct WelcomeDialogState {
  WelcomeDialogState(HWND dialog, const WelcomeDialogRun& run) : window(dialog), run_(run) {}
  WelcomeDialogState(const WelcomeDialogState&) = delete;
  WelcomeDialogState& operator=(const WelcomeDialogState&) = delete;

  // A dialog procedure's answer: TRUE when handled (a sent message's result
  // is then in DWL_MSGRESULT), FALSE to leave the message to the dialog manager.
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // Next is disabled, Cancel has the focus and the expansion line shows.
  void EnterBusy();

  HWND window;
  bool busy = false;       // the expansion runs
  // Next has been taken. Set for the whole of its handling, the no-space
  // question included (whose own message loop can dispatch a second Next or
  // a Cancel), and never cleared: every way out of that handling ends the
  // dialog.
  bool nextTaken = false;
  // The expansion must stop, or a Cancel came while Next's question was
  // open (which then counts as its answer).
  bool cancelled = false;

 private:
  INT_PTR OnInitDialog();
  void OnNext();
  void OnCancel();
  INT_PTR OnProbe();

  const WelcomeDialogRun& run_;
};
