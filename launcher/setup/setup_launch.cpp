#include "launcher/setup/setup_launch.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "launcher/setup/setup_job.h"
#include "launcher/setup/setup_start.h"
#include "launcher/temp_root/temp_root.h"

namespace {

constexpr const char kSetupProgram[] = "\\disk1\\setup.exe";
constexpr const char kEngineClass[] = "InstallShield_Win";
constexpr const char kEngineTitle[] = "Velandrisca 1.4 Setup";
constexpr int kEngineLooks = 200;
constexpr DWORD kEngineLookPause = 100;

// The setup program's path, and as a command line: the program's path
// (quoted when it holds a blank, as a layout's may; a temporary root never
// does), then the arguments, if any, after one space. False when it did not
// fit.
bool FormatSetupCommandLine(const char* folder, const char* arguments,
                            char (&program)[MAX_PATH], char* commandLine, size_t size) {
  bool blank = false;
  for (const char* c = folder; *c != '\0'; ++c) blank = blank || *c == ' ' || *c == '\t';
  if (!BoundedCopy(program, folder) || !BoundedAppend(program, kSetupProgram) ||
      !BoundedCopy(commandLine, size, blank ? "\"" : "") ||
      !BoundedAppend(commandLine, size, program) ||
      !BoundedAppend(commandLine, size, blank ? "\"" : "")) {
    return false;
  }
  if (arguments[0] == '\0') return true;
  return BoundedAppend(commandLine, size, " ") && BoundedAppend(commandLine, size, arguments);
}

struct Reporter {
  SetupStepReport report;
  void* context;
  void operator()(SetupStep step, const char* detail) const {
    if (report != nullptr) report(context, step, detail);
  }
};

void ReportProcessEnd(void* context, const SetupProcessEnd& end) {
  char text[kProcessEndTextSize];
  FormatProcessEnd(end, text);
  (*static_cast<const Reporter*>(context))(SetupStep::kProcessEnded, text);
}

// Closes what the start handed over.
class StartedHandles {
 public:
  explicit StartedHandles(const StartedSetup& started) : started_(started) {}
  ~StartedHandles() {
    if (started_.thread != nullptr) CloseHandle(started_.thread);
    if (started_.process != nullptr) CloseHandle(started_.process);
  }
  StartedHandles(const StartedHandles&) = delete;
  StartedHandles& operator=(const StartedHandles&) = delete;

 private:
  const StartedSetup& started_;
};

// The setup program hands over to the engine and ends; the engine's window
// may take a while to appear.
HWND FindEngineWindow() {
  for (int look = 1;; ++look) {
    HWND engine = FindWindowA(kEngineClass, kEngineTitle);
    if (engine != nullptr || look == kEngineLooks) return engine;
    Sleep(kEngineLookPause);
  }
}

// False when the engine's process cannot be identified or opened. Its exit
// code is asked for where the right to read it is granted; without it the
// engine's end is all there is to know.
bool WaitForEngineProcess(HWND engine, SetupEnd* end) {
  DWORD processId = 0;
  if (GetWindowThreadProcessId(engine, &processId) == 0 || processId == 0) return false;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
  const bool mayQuery = process != nullptr;
  if (process == nullptr) process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return false;
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  end->engineCodeKnown = mayQuery && GetExitCodeProcess(process, &code) != FALSE;
  end->engineCode = end->engineCodeKnown ? code : 0;
  CloseHandle(process);
  return true;
}

// Where no job follows the setup: the setup program, then the engine's
// window and its process.
SetupRunResult WaitForTheEngineWindow(HANDLE setupProcess, const Reporter& report,
                                      SetupEnd* end) {
  WaitForSingleObject(setupProcess, INFINITE);
  report(SetupStep::kSetupEnded, "");
  // Without the engine's window there is no telling when the files are no
  // longer needed.
  HWND engine = FindEngineWindow();
  if (engine == nullptr) return SetupRunResult::kEngineNotFound;
  report(SetupStep::kEngineFound, "");
  if (!WaitForEngineProcess(engine, end)) return SetupRunResult::kEngineNotWatched;
  return SetupRunResult::kEngineEnded;
}

// The run itself, from a command line already built; the job is named for
// the drive's temporary root (none: drive -1).
SetupRunResult RunSetupFrom(const char* folder, int drive, char* commandLine,
                            const char* program, const char* arguments, const Reporter& report,
                            SetupEnd* end) {
  SetupJob job;
  const bool jobMade = job.Create(folder, drive);
  // Suspended, so that nothing it starts runs before it is in the job.
  StartedSetup started;
  const SetupStartOutcome outcome =
      StartSetupProgram(commandLine, program, arguments, jobMade, &started);
  StartedHandles handles(started);
  switch (outcome) {
    case SetupStartOutcome::kNotStarted:
      return SetupRunResult::kNotStarted;
    case SetupStartOutcome::kElevationRefused:
      report(SetupStep::kElevationRefused, "");
      return SetupRunResult::kElevationRefused;
    case SetupStartOutcome::kStarted:
      report(SetupStep::kSetupStarted, commandLine);
      break;
    case SetupStartOutcome::kStartedElevated:
      report(SetupStep::kSetupStartedElevated, commandLine);
      break;
  }
  // The shell's start runs already: what it started before this is not in
  // the job, but the setup program's own end is still waited for.
  const bool followed = jobMade && started.id != 0 && job.Assign(started.process, started.id);
  const DWORD refusal = jobMade && !followed ? GetLastError() : ERROR_SUCCESS;
  if (started.thread != nullptr) ResumeThread(started.thread);
  if (followed) {
    char which[96];
    if (job.Name()[0] != '\0') {
      BoundedFormat(which, sizeof which, "the job %s", job.Name());
    } else {
      BoundedCopy(which, drive < 0 ? "a job without a name (a layout has no temporary root)"
                                   : "a job without a name (its name is taken)");
    }
    report(SetupStep::kFollowedInJob, which);
    Reporter forward = report;
    end->anyFailed = job.WaitUntilEmpty(ReportProcessEnd, &forward).anyFailed;
    return SetupRunResult::kSetupEnded;
  }
  char why[64];
  if (!jobMade) {
    BoundedCopy(why, "no job can be had here");
  } else {
    BoundedFormat(why, sizeof why, "the job refused the setup program (error %lu)", refusal);
  }
  report(SetupStep::kNoJob, why);
  return WaitForTheEngineWindow(started.process, report, end);
}

}  // namespace

bool SetupCommandLineFits(const char* arguments, const char* folder) {
  char program[MAX_PATH];
  char commandLine[kSetupCommandLineSize];
  // Every drive gives a root of the same length.
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(2, tempRoot);
  return FormatSetupCommandLine(folder != nullptr ? folder : tempRoot, arguments, program,
                                commandLine, sizeof commandLine);
}

namespace {

SetupRunResult RunSetupIn(const char* folder, int drive, const char* arguments,
                          SetupStepReport report, void* context, SetupEnd* end) {
  SetupEnd unused;
  if (end == nullptr) end = &unused;
  *end = SetupEnd{};
  char program[MAX_PATH];
  char commandLine[kSetupCommandLineSize];
  // Never a cut argument list: the engine would do something nobody asked.
  if (!FormatSetupCommandLine(folder, arguments, program, commandLine, sizeof commandLine)) {
    return SetupRunResult::kNotStarted;
  }
  return RunSetupFrom(folder, drive, commandLine, program, arguments, Reporter{report, context},
                      end);
}

}  // namespace

SetupRunResult RunSetupWithArguments(const Distributive& root, const char* arguments,
                                     SetupStepReport report, void* context, SetupEnd* end) {
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(root.tempDrive, tempRoot);
  return RunSetupIn(tempRoot, root.tempDrive, arguments, report, context, end);
}

SetupRunResult RunSetupFromFolder(const char* folder, const char* arguments,
                                  SetupStepReport report, void* context, SetupEnd* end) {
  return RunSetupIn(folder, -1, arguments, report, context, end);
}
