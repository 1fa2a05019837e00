#pragma once
// The process exit codes of an unattended run (MirvoDst.exe /S), the one
// place where their numbers, names and meanings are fixed: the enumeration,
// the last code, the log's exit line and the /? list all come from the list
// below. An interactive run always ends with 0.
// Deployment tools read these numbers: never renumber one, only add (at the
// end, with the README's table).

// row(code, name, meaning): the code's number, its name (kExit<name>) and the
// few words of the log's exit line and of the /? list.
#define MIRVO_LAUNCHER_EXIT_CODES(row)                                                 \
  /* the setup ran, its processes ended with 0, the files are removed */               \
  row(0, Done, "done")                                                                 \
  /* unknown switch, a switch given twice or without its value */                      \
  row(1, BadCommandLine, "command line not understood")                                \
  /* the /LOG file cannot be opened for appending */                                   \
  row(2, LogUnwritable, "log cannot be written")                                       \
  /* another launcher is starting or shows its dialog, or a setup runs from the root */\
  row(3, AnotherLauncher, "another launcher is running")                               \
  /* no fixed drive has room for the temporary files */                                \
  row(4, NoDriveWithRoom, "no drive with room")                                        \
  /* an embedded file is missing or damaged */                                         \
  row(5, DamagedPayload, "embedded file missing or damaged")                           \
  /* a temporary folder or file cannot be created or written */                        \
  row(6, TempUnwritable, "temporary file or folder cannot be written")                 \
  /* the text after -- does not fit setup.exe's command line */                        \
  row(7, SetupArgumentsTooLong, "setup arguments too long")                            \
  /* disk1\setup.exe cannot be started */                                              \
  row(8, SetupNotStarted, "setup cannot start")                                        \
  /* no job: no engine window within 20 s, or its process not watchable */             \
  row(9, EngineNotFound, "engine window not found")                                    \
  /* WM_QUIT, WM_CLOSE or WM_ENDSESSION before the setup started */                    \
  row(10, Interrupted, "interrupted")                                                  \
  /* the distributive tree cannot be built */                                          \
  row(11, OutOfMemory, "out of memory")                                                \
  /* any other error the launcher reports (its text is logged) */                      \
  row(12, OtherError, "launcher error")                                                \
  /* the setup ran to its end and a process of it ended with a code other than 0 */    \
  row(13, SetupFailed, "the setup reported a failure")                                 \
  /* /EXTRACT: the folder exists and holds something */                                \
  row(14, LayoutNotEmpty, "the layout folder is not empty")                            \
  /* /EXTRACT: the folder's drive has no room for the files */                         \
  row(15, LayoutNoRoom, "the layout folder's drive has no room")                       \
  /* the setup stopped: Velandrisca is running (try again later) */                    \
  row(16, ApplicationRunning, "Velandrisca is running: close it and run again")        \
  /* the setup stopped: a newer version is installed (nothing to do) */                \
  row(17, NewerVersionInstalled, "a newer version is installed: nothing was changed")  \
  /* the temporary folder left from before is another user's */                        \
  row(18, RootOfAnotherUser, "the temporary folder was made by another user")

enum LauncherExitCode : int {
#define MIRVO_EXIT_CODE_CONSTANT(code, name, meaning) kExit##name = code,
  MIRVO_LAUNCHER_EXIT_CODES(MIRVO_EXIT_CODE_CONSTANT)
#undef MIRVO_EXIT_CODE_CONSTANT
};

// The rows the program itself reads: the number and its meaning (the names
// are for the source and the tests, and take no room in the program).
struct ExitCodeRow {
  int code;
  const char* meaning;  // the log's exit line and the /? list
};

constexpr ExitCodeRow kExitCodes[] = {
#define MIRVO_EXIT_CODE_ROW(code, name, meaning) {code, meaning},
    MIRVO_LAUNCHER_EXIT_CODES(MIRVO_EXIT_CODE_ROW)
#undef MIRVO_EXIT_CODE_ROW
};

// The highest code, for the lists of every code.
constexpr int kLastExitCode = static_cast<int>(sizeof kExitCodes / sizeof kExitCodes[0]) - 1;

constexpr bool ExitCodesRunFromZeroWithoutAGap() {
  for (int i = 0; i <= kLastExitCode; ++i)
    if (kExitCodes[i].code != i) return false;
  return true;
}
static_assert(ExitCodesRunFromZeroWithoutAGap(), "row i of the exit codes is code i");

// A few words for the log's last line; a code outside the table is the
// launcher's own error.
constexpr const char* ExitCodeMeaning(int code) {
  return code >= 0 && code <= kLastExitCode ? kExitCodes[code].meaning
                                            : kExitCodes[kExitOtherError].meaning;
}
