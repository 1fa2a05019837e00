#pragma once
// MirvoDst.exe /S: the run without the welcome dialog and without a message
// box. Its steps are those of the interactive run (launcher_run.cpp); where
// that one would ask (no drive with room), this one takes the question's
// silent answer, and it stops when a request to end arrives before the
// setup starts. The outcome is the process exit code (exit_codes.h), the
// steps go to the /LOG file.
#include "launcher/run/run_mode.h"
#include "launcher/start/launch_options.h"
#include "launcher/unattended/log.h"

class UnattendedMode final : public RunMode {
 public:
  explicit UnattendedMode(const LaunchOptions& options) : options_(options) {}
  UnattendedMode(const UnattendedMode&) = delete;
  UnattendedMode& operator=(const UnattendedMode&) = delete;

  // The log, its first line, and a command line understood in full with
  // setup arguments that fit.
  int Begin(RunState& state) override;
  // Never waits for another launcher.
  bool TakeTurn(RunState& state) override;
  // The files step at once.
  int FilesStep(RunState& state, LauncherError* late) override;
  int Ask(HWND owner, const LauncherQuestion& question) override;
  // Nothing is shown: the run has logged it, and the exit code tells it.
  void ShowError(HWND, LauncherError, const char* = nullptr) override {}
  void ExpansionStarts() override {}
  BOOL Progress(ExpandProgress* progress) override;
  void ExpansionEnds() override {}
  bool EndRequested() override;

 private:
  const LaunchOptions& options_;
  const UnattendedLog* log_ = nullptr;  // the run's, from Begin on
  char sourceFolder_[MAX_PATH] = {};    // /SOURCE's folder as a full path
  bool interrupted_ = false;
};
