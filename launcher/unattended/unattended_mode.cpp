#include "launcher/unattended/unattended_mode.h"

#include "common/bounded_text.h"
#include "launcher/run/launcher_run.h"
#include "launcher/setup/setup_launch.h"
#include "launcher/unattended/interrupt.h"

namespace {

const char* ProblemText(LaunchOptionsProblem problem) {
  switch (problem) {
    case LaunchOptionsProblem::kUnknownSwitch: return "unknown switch";
    case LaunchOptionsProblem::kRepeatedSwitch: return "switch given twice";
    case LaunchOptionsProblem::kMissingValue: return "switch without its value";
    case LaunchOptionsProblem::kValueTooLong: return "file name too long";
    case LaunchOptionsProblem::kConflictingSwitch: return "/EXTRACT and /SOURCE exclude each other";
    case LaunchOptionsProblem::kLogInTempRoot: return "a log inside the temporary folder";
    case LaunchOptionsProblem::kNone: break;
  }
  return "";
}

// /SOURCE's folder as the full path the setup is started from, without a
// trailing backslash (a drive's root keeps its own). False when it names no
// path that fits.
bool FullSourceFolder(const char* folder, char (&full)[MAX_PATH]) {
  const DWORD length = GetFullPathNameA(folder, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return false;
  if (length > 3 && full[length - 1] == '\\') full[length - 1] = '\0';
  return true;
}

// kExitDone, or the code of the refusal (logged). sourceFolder: /SOURCE's
// full path, or null.
int CheckCommandLine(const LaunchOptions& options, const char* sourceFolder,
                     const UnattendedLog& log) {
  if (options.problem != LaunchOptionsProblem::kNone) {
    log.WriteFormat("error", "%s: %s", ProblemText(options.problem), options.problemWord);
    return kExitBadCommandLine;
  }
  if (options.sourceFolder[0] != '\0' && sourceFolder == nullptr) {
    log.WriteFormat("error", "%s: %s", ProblemText(LaunchOptionsProblem::kValueTooLong),
                    options.sourceFolder);
    return kExitBadCommandLine;
  }
  if (!SetupCommandLineFits(options.setupArguments, sourceFolder)) {
    log.WriteFormat("error",
                    "the setup arguments (%u characters) do not fit the setup's command line "
                    "of %u characters",
                    static_cast<unsigned>(lstrlenA(options.setupArguments)),
                    static_cast<unsigned>(kSetupCommandLineSize - 1));
    return kExitSetupArgumentsTooLong;
  }
  return kExitDone;
}

}  // namespace

int UnattendedMode::Begin(RunState& state) {
  // No system box either ("insert a disk"); the setup inherits the mode.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  OpenInterruptQueue();
  log_ = &state.log;
  // The log, before anything that could go wrong unrecorded.
  if (!state.log.Open(options_.logPath)) return kExitLogUnwritable;
  state.log.WriteFormat("start", "unattended run of %s", GetCommandLineA());
  // A command line understood in full, and arguments that fit.
  state.setupArguments = options_.setupArguments;
  const bool source =
      options_.sourceFolder[0] != '\0' && FullSourceFolder(options_.sourceFolder, sourceFolder_);
  const int refused = CheckCommandLine(options_, source ? sourceFolder_ : nullptr, state.log);
  if (refused != kExitDone) return refused;
  if (options_.extractFolder[0] != '\0') state.layoutFolder = options_.extractFolder;
  if (source) state.sourceFolder = sourceFolder_;
  // The setup says why it stopped, for the exit code.
  state.nobodyThere = true;
  // The setup is told that nobody is there, and where the log is.
  SetEnvironmentVariableA(kUnattendedVariable, "1");
  // The log's full path, made once at the start: the file every line went to.
  SetEnvironmentVariableA(kLogVariable, state.log.Path()[0] != '\0' ? state.log.Path() : nullptr);
  return kExitDone;
}

bool UnattendedMode::TakeTurn(RunState& state) {
  // A layout touches no temporary root and opens no dialog.
  if (state.layoutFolder != nullptr) {
    state.log.Write("guard", "not needed for a layout");
    return true;
  }
  if (!state.guard.TryTake(state.distributiveMessage)) {
    state.log.Write("guard", "another launcher is starting or shows its dialog");
    return false;
  }
  state.log.Write("guard", "taken");
  return true;
}

int UnattendedMode::FilesStep(RunState& state, LauncherError*) {
  return PrepareFiles(state, *this, nullptr);
}

int UnattendedMode::Ask(HWND, const LauncherQuestion& question) {
  // The question's text, as the dialog would have asked it, and its answer.
  log_->Write("error", question.text);
  log_->Write(question.silentStep, question.silentNote);
  return question.silentAnswer;
}

// There is no dialog to keep alive, only the queue to watch for a request to
// end.
BOOL UnattendedMode::Progress(ExpandProgress*) {
  if (!interrupted_ && InterruptRequested()) {
    interrupted_ = true;
    log_->Write("interrupt", "a request to end arrived; the expansion stops");
  }
  return interrupted_ ? FALSE : TRUE;
}

bool UnattendedMode::EndRequested() { return InterruptRequested(); }
