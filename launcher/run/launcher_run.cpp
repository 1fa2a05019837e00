#include "launcher/run/launcher_run.h"

#include "common/bounded_text.h"
#include "launcher/layout/layout.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/remove_tree.h"
#include "launcher/run/exit_codes.h"
#include "launcher/setup/setup_launch.h"
#include "launcher/temp_root/drive_choice.h"
#include "launcher/temp_root/expansion.h"
#include "launcher/temp_root/temp_root.h"

namespace {

constexpr int kDriveC = 2;

// The mode of a step for ShowLauncherError, for as long as the step runs.
class ModeInCharge {
 public:
  ModeInCharge(RunState& state, RunMode& mode) : state_(state), before_(state.mode) {
    state.mode = &mode;
  }
  ~ModeInCharge() { state_.mode = before_; }
  ModeInCharge(const ModeInCharge&) = delete;
  ModeInCharge& operator=(const ModeInCharge&) = delete;

 private:
  RunState& state_;
  RunMode* before_;
};

BOOL ModeProgress(void* context, ExpandProgress* progress) {
  return static_cast<RunMode*>(context)->Progress(progress);
}

int Finish(const RunState& state, int code) {
  char text[64];
  BoundedFormat(text, sizeof text, "%d %s", code, ExitCodeMeaning(code));
  state.log.Write("exit", text);
  return code;
}

void LogSetupStep(void* context, SetupStep step, const char* detail) {
  const RunState& state = *static_cast<const RunState*>(context);
  switch (step) {
    case SetupStep::kSetupStarted: {
      char text[kLogLineSize];
      BoundedFormat(text, sizeof text, "started %s", detail);
      state.log.Write("setup", text);
      break;
    }
    case SetupStep::kSetupEnded:
      state.log.Write("setup", "the setup program ended; looking for the engine's window");
      break;
    case SetupStep::kEngineFound:
      state.log.Write("engine", "window found; waiting for the engine to end");
      break;
  }
}

// No drive has room: C: when the question's answer says so, else -1.
int ChooseDrive(RunState& state, RunMode& mode, HWND owner) {
  int drive = ChooseTempDrive();
  if (drive == -1 && mode.Ask(owner, kNoSpaceQuestion) == IDOK) drive = kDriveC;
  if (drive != -1) {
    char text[64];
    BoundedFormat(text, sizeof text, "%c: chosen", 'A' + drive);
    state.log.Write("drive", text);
  }
  return drive;
}

// The setup, its engine and the cleanup, once the files are written.
int RunSetup(RunState& state) {
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(state.root.tempDrive, tempRoot);
  char text[kLogLineSize];
  EngineEnd end;
  switch (RunSetupWithArguments(state.root, state.setupArguments, LogSetupStep, &state, &end)) {
    case SetupRunResult::kEngineEnded:
      if (end.codeKnown) {
        BoundedFormat(text, sizeof text, "the engine ended with exit code %lu", end.code);
        state.log.Write("engine", text);
      }
      BoundedFormat(text, sizeof text, "the engine ended; %s %s", tempRoot,
                    GetFileAttributesA(tempRoot) == INVALID_FILE_ATTRIBUTES
                        ? "removed"
                        : "not removed (a file in use)");
      state.log.Write("cleanup", text);
      // The setup's own verdict, where it could be read.
      return end.codeKnown && end.code != 0 ? kExitSetupFailed : kExitDone;
    case SetupRunResult::kNotStarted:
      return state.ErrorCodeOr(kExitSetupNotStarted);
    case SetupRunResult::kEngineNotFound:
      BoundedFormat(text, sizeof text, "no engine window appeared; %s stays", tempRoot);
      state.log.Write("engine", text);
      return kExitEngineNotFound;
    case SetupRunResult::kEngineNotWatched:
      BoundedFormat(text, sizeof text, "the engine's process cannot be watched; %s stays",
                    tempRoot);
      state.log.Write("engine", text);
      return kExitEngineNotFound;
  }
  return kExitOtherError;
}

// What an expansion ended with: kExitDone with its counts logged (and the
// folder, for a layout), or the code of its stop. Not expanded without an
// error: the mode's progress interrupted it.
int ExpansionOutcome(const RunState& state, bool expanded, const ExpandProgress& progress,
                     const char* layoutFolder) {
  if (!expanded) return state.ErrorCodeOr(kExitInterrupted);
  char text[kLogLineSize];
  BoundedFormat(text, sizeof text, "%u files, %u bytes written%s%s", progress.filesDone,
                progress.bytesDone, layoutFolder != nullptr ? " into " : "",
                layoutFolder != nullptr ? layoutFolder : "");
  state.log.Write("expand", text);
  return kExitDone;
}

// /EXTRACT: the files into the layout folder, and nothing started after.
int PrepareLayout(RunState& state, RunMode& mode) {
  char text[kLogLineSize];
  BoundedFormat(text, sizeof text, "laying the distribution out in %s", state.layoutFolder);
  state.log.Write("expand", text);
  ExpandProgress progress = {0, 0};
  char folder[MAX_PATH];
  mode.ExpansionStarts();
  const bool expanded = ExpandToLayout(state.layoutFolder, ModeProgress, &mode, &progress, folder);
  mode.ExpansionEnds();
  return ExpansionOutcome(state, expanded, progress, folder);
}

}  // namespace

int PrepareFiles(RunState& state, RunMode& mode, HWND owner) {
  ModeInCharge inCharge(state, mode);
  // 1. The tree. Out of memory: whatever was built stays until exit, and
  //    expanding half a distribution would only fail later in the setup.
  if (!BuildDistributiveList(state.root.top, kDistributiveTop, kDistributiveTopCount)) {
    state.log.Write("error", "not enough memory for the distributive tree");
    return kExitOutOfMemory;
  }
  // A layout: the folder given, no temporary root and no drive choice.
  if (state.layoutFolder != nullptr) return PrepareLayout(state, mode);
  // 2.-3. The drive, or C: if the user wants to try it anyway.
  const int drive = ChooseDrive(state, mode, owner);
  if (drive == -1) return kExitNoDriveWithRoom;

  // 4. The expansion, with its checks; a failure removes what was written.
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(drive, tempRoot);
  char text[kLogLineSize];
  BoundedFormat(text, sizeof text, "expanding the distribution into %s", tempRoot);
  state.log.Write("expand", text);
  ExpandProgress progress = {0, 0};
  mode.ExpansionStarts();
  const bool expanded = ExpandToTempRoot(drive, owner, ModeProgress, &mode, &progress);
  mode.ExpansionEnds();
  const int code = ExpansionOutcome(state, expanded, progress, nullptr);
  if (code == kExitDone) state.root.tempDrive = drive;
  return code;
}

int RunLauncher(RunState& state, RunMode& mode) {
  ModeInCharge inCharge(state, mode);
  // 1. What the mode checks before anything else (an unattended run's log
  //    and command line).
  int code = mode.Begin(state);
  if (code != kExitDone) return Finish(state, code);
  // 2. One launcher at a time.
  if (!mode.TakeTurn(state)) return Finish(state, kExitAnotherLauncher);
  // 3.-5. The tree, the drive and the expansion: at the dialog's Next, or at
  //    once.
  bool hasLate = false;
  LauncherError late = LauncherError::kDialogNotOpened;
  code = mode.Present(state, &hasLate, &late);
  // 6. The guard goes here in both modes, as soon as this launcher has
  //    written its files (or will write none): the next launcher may open
  //    its dialog while this one waits for its setup, and the root's claim,
  //    held until the process ends, keeps that one out of this root.
  state.guard.Release();
  if (hasLate) ShowLauncherError(nullptr, late);
  if (code != kExitDone) return Finish(state, code);
  // A layout is complete once written: installing from it is running its
  // disk1\setup.exe, later and elsewhere.
  if (state.layoutFolder != nullptr) {
    state.log.Write("setup", "a layout: nothing is started");
    return Finish(state, kExitDone);
  }
  // 7. A request to end that came after the last file still counts: the
  //    setup has not started.
  if (mode.EndRequested()) {
    state.log.Write("interrupt", "a request to end arrived; the setup is not started");
    char tempRoot[kTempRootLength + 1];
    FormatTempRoot(state.root.tempDrive, tempRoot);
    RemoveTree(state.root.top, tempRoot);
    return Finish(state, kExitInterrupted);
  }
  // 8.-10. The setup, its engine, the cleanup.
  return Finish(state, RunSetup(state));
}
