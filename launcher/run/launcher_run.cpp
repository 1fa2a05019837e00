#include "launcher/run/launcher_run.h"

#include "common/bounded_text.h"
#include "launcher/layout/layout.h"
#include "launcher/outcome/exit_codes.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "launcher/payload/image_check.h"
#include "launcher/payload/remove_tree.h"
#include "launcher/setup/setup_launch.h"
#include "launcher/setup/setup_result.h"
#include "launcher/setup/setup_stop.h"
#include "launcher/source/source_report.h"
#include "launcher/temp_root/clearing.h"
#include "launcher/temp_root/drive_choice.h"
#include "launcher/temp_root/preparation.h"
#include "launcher/temp_root/temp_root.h"

namespace {

constexpr int kDriveC = 2;

BOOL ModeProgress(void* context, ExpandProgress* progress) {
  return static_cast<RunMode*>(context)->Progress(progress);
}

int Finish(const RunState& state, int code) {
  state.log.WriteFormat("exit", "%d %s", code, ExitCodeMeaning(code));
  return code;
}

// The one place where a step's error becomes the run's outcome: its text
// logged (why first, where the text alone does not tell, so that the error
// line stays the last before the exit line), shown the mode's way, and its
// exit code given. An interruption shows nothing: it was asked for.
// detail: what the text names (the temporary folder), or null.
int Report(const RunState& state, RunMode& mode, HWND owner, LauncherError error,
           const char* detail = nullptr) {
  const LauncherErrorRow& row = ErrorRow(error);
  if (row.text != nullptr) {
    if (row.why != nullptr) state.log.Write("expand", row.why);
    char text[kErrorTextSize];
    FormatErrorText(error, detail, text, sizeof text);
    state.log.Write("error", text);
    mode.ShowError(owner, error, detail);
  }
  return row.exitCode;
}

void LogSetupStep(void* context, SetupStep step, const char* detail) {
  const RunState& state = *static_cast<const RunState*>(context);
  switch (step) {
    case SetupStep::kSetupStarted:
      state.log.WriteFormat("setup", "started %s", detail);
      break;
    case SetupStep::kSetupStartedElevated:
      state.log.WriteFormat(
          "setup", "started %s through the shell, elevated (the platform required it)", detail);
      break;
    case SetupStep::kElevationRefused:
      state.log.Write("setup", "the elevation that disk1\\setup.exe needs was refused");
      break;
    case SetupStep::kFollowedInJob:
      state.log.WriteFormat("setup", "its processes are followed in %s", detail);
      break;
    case SetupStep::kProcessEnded:
      state.log.Write("setup", detail);
      break;
    case SetupStep::kNoJob:
      state.log.WriteFormat("setup", "%s; the engine's window will be waited for", detail);
      break;
    case SetupStep::kSetupEnded:
      state.log.Write("setup", "the setup program ended; looking for the engine's window");
      break;
    case SetupStep::kEngineFound:
      state.log.Write("engine", "window found; waiting for the engine to end");
      break;
  }
}

// No drive has room: C: when the question's answer says so, else -1.
int ChooseDrive(const RunState& state, RunMode& mode, HWND owner) {
  int drive = ChooseTempDrive();
  if (drive == -1 && mode.Ask(owner, kNoSpaceQuestion) == IDOK) drive = kDriveC;
  if (drive != -1) {
    state.log.WriteFormat("drive", "%c: chosen", 'A' + drive);
  }
  return drive;
}

// What an expansion ended with: kExitDone with its counts logged (and the
// folder, for a layout), or the code of the error that stopped it, reported
// (with the temporary root its text may name).
int ExpansionOutcome(const RunState& state, RunMode& mode, HWND owner, LauncherError error,
                     const ExpandProgress& progress, const char* layoutFolder,
                     const char* tempRoot = nullptr) {
  if (error != LauncherError::kNone) return Report(state, mode, owner, error, tempRoot);
  state.log.WriteFormat("expand", "%u files, %u bytes written%s%s", progress.filesDone,
                        progress.bytesDone, layoutFolder != nullptr ? " into " : "",
                        layoutFolder != nullptr ? layoutFolder : "");
  return kExitDone;
}

// /EXTRACT: the files into the layout folder, and nothing started after. A
// name too long for the distribution's longest path is refused before
// anything is written; a stop leaves the folder as it was.
int PrepareLayout(const RunState& state, RunMode& mode) {
  state.log.WriteFormat("expand", "laying the distribution out in %s", state.layoutFolder);
  LayoutFolder folder;
  size_t limit = 0;
  if (!NameLayoutFolder(state.layoutFolder, state.root.top, &folder, &limit)) {
    state.log.WriteFormat("error",
                          "the layout folder's full path is longer than the %u characters that the "
                          "distribution's longest path leaves: %s",
                          static_cast<unsigned>(limit), state.layoutFolder);
    return kExitBadCommandLine;
  }
  ExpandProgress progress = {0, 0};
  mode.ExpansionStarts();
  const LauncherError error =
      LayOut(state.root.top, &folder, state.module, ModeProgress, &mode, &progress);
  const int code = ExpansionOutcome(state, mode, nullptr, error, progress, folder.path);
  mode.ExpansionEnds();
  return code;
}

// The folder the setup runs from: the temporary root, or /SOURCE's layout.
void SetupFolder(const RunState& state, char (&folder)[MAX_PATH]) {
  if (state.sourceFolder != nullptr) {
    BoundedCopy(folder, state.sourceFolder);
    return;
  }
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(state.root.tempDrive, tempRoot);
  BoundedCopy(folder, tempRoot);
}

// The setup from /SOURCE's layout, or from the temporary root, run to its end.
SetupRunResult RunSetup(RunState& state, SetupEnd* end) {
  if (state.sourceFolder != nullptr) {
    return RunSetupFromFolder(state.sourceFolder, state.setupArguments, LogSetupStep, &state,
                              end);
  }
  return RunSetupWithArguments(state.root, state.setupArguments, LogSetupStep, &state, end);
}

// What the setup step reported, logged, and the code it ends the run with.
int SetupOutcome(const RunState& state, RunMode& mode, SetupRunResult result,
                 const SetupEnd& end) {
  char tempRoot[MAX_PATH];
  SetupFolder(state, tempRoot);
  switch (result) {
    case SetupRunResult::kSetupEnded:
      // The setup's own verdict: the exit code of every one of its processes.
      return end.anyFailed ? kExitSetupFailed : kExitDone;
    case SetupRunResult::kEngineEnded:
      if (end.engineCodeKnown) {
        state.log.WriteFormat("engine", "the engine ended with exit code %lu", end.engineCode);
      }
      // The setup's own verdict, where it could be read.
      return end.engineCodeKnown && end.engineCode != 0 ? kExitSetupFailed : kExitDone;
    case SetupRunResult::kNotStarted:
    case SetupRunResult::kElevationRefused:
      return Report(state, mode, nullptr, LauncherError::kSetupNotStarted);
    case SetupRunResult::kEngineNotFound:
      // A temporary root's line comes with the look at its files
      // (RemoveUnusedFiles); a layout is never removed.
      if (state.sourceFolder != nullptr) {
        state.log.WriteFormat("engine", "no engine window appeared; %s stays", tempRoot);
      }
      return kExitEngineNotFound;
    case SetupRunResult::kEngineNotWatched:
      state.log.WriteFormat("engine", "the engine's process cannot be watched; %s stays", tempRoot);
      return kExitEngineNotFound;
  }
  return kExitOtherError;
}

// The setup has run to its end: its processes, or its engine, have ended.
bool SetupRanToItsEnd(SetupRunResult result) {
  return result == SetupRunResult::kSetupEnded || result == SetupRunResult::kEngineEnded;
}

// Nothing runs from the files any more once the setup's processes or its
// engine have ended, or the setup never started; while an engine may still
// run they stay.
bool FilesAreFree(SetupRunResult result) {
  return SetupRanToItsEnd(result) || result == SetupRunResult::kNotStarted ||
         result == SetupRunResult::kElevationRefused;
}

// What freed the files, for the cleanup line (null: no line).
const char* WhatFreedTheFiles(SetupRunResult result) {
  switch (result) {
    case SetupRunResult::kSetupEnded: return "the setup's processes ended";
    case SetupRunResult::kEngineEnded: return "the engine ended";
    default: return nullptr;
  }
}

// The removal of the expanded files. `after` says what freed them, for the
// cleanup line, which tells RemoveTree's own result (null: no such line;
// the lines of the entries RemoveTree tried again are written either way).
void RemoveFiles(const RunState& state, const char* after) {
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(state.root.tempDrive, tempRoot);
  const bool removed = RemoveTree(state.root.top, tempRoot, &state.log);
  if (after == nullptr) return;
  state.log.WriteFormat("cleanup", "%s; %s %s", after, tempRoot,
                        removed ? "removed" : "not removed (a file in use)");
}

// Where no job followed the setup and no engine window came although
// setup.exe has ended: if nothing of the tree is in use any more (the
// clearing's own look at every file, once), nothing runs from it, and it
// goes; else it stays, as nobody can tell when it is free.
void RemoveUnusedFiles(const RunState& state) {
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(state.root.tempDrive, tempRoot);
  const char* format = ClearTempRoot(tempRoot) == ClearOutcome::kCleared
                           ? "no engine window appeared; nothing of %s is in use, so it was removed"
                           : "no engine window appeared; %s stays";
  state.log.WriteFormat("engine", format, tempRoot);
}

// What the setup's end leaves to do with its files: a layout's are left as
// they are, with a line once the setup ran to its end; the temporary root's
// go once nothing runs from them, or, where no engine window came, if the
// clearing finds nothing of them in use.
void CleanUpAfterSetup(const RunState& state, SetupRunResult setup) {
  if (state.sourceFolder != nullptr) {
    if (SetupRanToItsEnd(setup)) {
      state.log.WriteFormat("cleanup", "%s; the layout is left as it is", WhatFreedTheFiles(setup));
    }
  } else if (FilesAreFree(setup)) {
    RemoveFiles(state, WhatFreedTheFiles(setup));
  } else if (setup == SetupRunResult::kEngineNotFound) {
    RemoveUnusedFiles(state);
  }
}

}  // namespace

int PrepareFiles(RunState& state, RunMode& mode, HWND owner) {
  // The launcher's whole file against its checksum, before anything is
  // written: a damaged byte outside the embedded files (the manifest, the
  // code) would otherwise go unseen, and one inside them would be found
  // only after the files before it were written.
  const LauncherError damaged = CheckLauncherImage();
  if (damaged != LauncherError::kNone) return Report(state, mode, owner, damaged);
  // The tree. Out of memory: whatever was built stays until exit, and
  // expanding half a distribution would only fail later in the setup.
  if (!BuildDistributiveList(state.root.top, kDistributiveTop, kDistributiveTopCount)) {
    state.log.Write("error", "not enough memory for the distributive tree");
    return kExitOutOfMemory;
  }
  // A layout: the folder given, no temporary root and no drive choice.
  if (state.layoutFolder != nullptr) return PrepareLayout(state, mode);
  // A layout to install from: checked against the manifest instead of the
  // drive and the expansion, and nothing written.
  if (state.sourceFolder != nullptr) {
    const LauncherError mismatch = CheckSource(state.root.top, state.sourceFolder, state.log);
    return mismatch == LauncherError::kNone ? kExitDone : Report(state, mode, nullptr, mismatch);
  }
  // The drive, or C: if the user wants to try it anyway.
  const int drive = ChooseDrive(state, mode, owner);
  if (drive == -1) return kExitNoDriveWithRoom;

  // The root made ready, and the expansion into it with its checks. A stop
  // is reported while the mode still shows the expansion, and what was
  // written goes after that.
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(drive, tempRoot);
  state.log.WriteFormat("expand", "expanding the distribution into %s", tempRoot);
  ExpandProgress progress = {0, 0};
  mode.ExpansionStarts();
  char running[kOrphanDescriptionSize];
  LauncherError error = PrepareTempRoot(drive, running);
  // Which processes of an old setup still run, before the error's lines.
  if (error == LauncherError::kRootSetupRuns) state.log.Write("expand", running);
  const bool ready = error == LauncherError::kNone;
  if (ready) {
    error = ExpandTree(state.root.top, tempRoot, state.module, ModeProgress, &mode, &progress);
  }
  const int code = ExpansionOutcome(state, mode, owner, error, progress, nullptr, tempRoot);
  if (ready && error != LauncherError::kNone) RemoveTree(state.root.top, tempRoot);
  mode.ExpansionEnds();
  if (code == kExitDone) state.root.tempDrive = drive;
  return code;
}

int RunLauncher(RunState& state, RunMode& mode) {
  // What the mode checks before anything else (an unattended run's log and
  // command line).
  int code = mode.Begin(state);
  if (code != kExitDone) return Finish(state, code);
  // The guard: one launcher at a time.
  if (!mode.TakeTurn(state)) return Finish(state, kExitAnotherLauncher);
  // The files step (the tree, the drive and the expansion): at the dialog's
  // Next, or at once.
  LauncherError late = LauncherError::kNone;
  code = mode.FilesStep(state, &late);
  // The guard's release, here in both modes, as soon as this launcher has
  // written its files (or will write none): the next launcher may open its
  // dialog while this one waits for its setup, and the root's claim, held
  // until the process ends, keeps that one out of this root.
  // A run from a layout keeps it: no root's claim keeps a second setup
  // from starting beside its own.
  if (state.sourceFolder == nullptr) state.guard.Release();
  if (late != LauncherError::kNone) code = Report(state, mode, nullptr, late);
  if (code != kExitDone) return Finish(state, code);
  // A layout is complete once written: installing from it is running its
  // disk1\setup.exe, later and elsewhere.
  if (state.layoutFolder != nullptr) {
    state.log.Write("setup", "a layout: nothing is started");
    return Finish(state, kExitDone);
  }
  // A request to end that came after the last file still counts: the setup
  // has not started.
  if (mode.EndRequested()) {
    state.log.Write("interrupt", "a request to end arrived; the setup is not started");
    RemoveFiles(state, nullptr);
    return Finish(state, kExitInterrupted);
  }
  // With nobody there the setup names, in a file of its own, why it stopped.
  SetupResultFile result;
  if (state.nobodyThere) {
    PrepareSetupResult(state.sourceFolder != nullptr, state.root.tempDrive, state.log, &result);
  }
  // The setup, and the wait until it has ended: its processes, or its
  // engine's window and process where no job follows it.
  SetupEnd end;
  const SetupRunResult setup = RunSetup(state, &end);
  code = SetupOutcome(state, mode, setup, end);
  // Why the setup stopped, once its processes have ended.
  if (SetupRanToItsEnd(setup)) code = StopOutcome(result, code, state.log);
  result.Remove();
  // The cleanup, once nothing runs from the files; a layout stays as it is.
  CleanUpAfterSetup(state, setup);
  return Finish(state, code);
}
