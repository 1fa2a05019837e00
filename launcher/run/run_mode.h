#pragma once
// What differs between an interactive and an unattended run, chosen once at
// the start: how the files step is reached (the welcome dialog's Next, or at
// once), how a question is answered (the user, or its silent answer), how an
// error is shown (a box, or nothing beyond the log and the exit code) and how
// progress is shown or watched (the dialog's pump, or the check for a request
// to end).
// The steps themselves are written once, in launcher/run/launcher_run.cpp.
#include <windows.h>

#include "common/setup_environment.h"
#include "launcher/outcome/launcher_errors.h"
#include "launcher/outcome/messages.h"
#include "launcher/payload/expand_tree.h"

struct RunState;

class RunMode {
 public:
  // Before the guard: kExitDone to go on, or the code to end with.
  virtual int Begin(RunState& state) = 0;
  // One launcher at a time: true once this one may go on (the guard is then
  // owned, or there is none to own); false when another launcher goes first.
  virtual bool TakeTurn(RunState& state) = 0;
  // The files step: runs PrepareFiles (launcher_run.h) when the user or the
  // mode says so, and gives back its code. An error that must wait until the
  // guard is released (the dialog that cannot open) comes back in *late,
  // which stays kNone otherwise; the run then reports it.
  virtual int FilesStep(RunState& state, LauncherError* late) = 0;
  // The answer to a question; owner may be null.
  virtual int Ask(HWND owner, const LauncherQuestion& question) = 0;
  // Shows an error the run has logged already (one with a text; detail is
  // what its text names, FormatErrorText).
  virtual void ShowError(HWND owner, LauncherError error, const char* detail = nullptr) = 0;
  // The expansion begins, and goes on while Progress returns TRUE.
  virtual void ExpansionStarts() = 0;
  virtual BOOL Progress(ExpandProgress* progress) = 0;
  virtual void ExpansionEnds() = 0;
  // A request to end that the mode takes before the setup starts.
  virtual bool EndRequested() = 0;

 protected:
  ~RunMode() = default;
};
