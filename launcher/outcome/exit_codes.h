#pragma once
// The process exit codes of an unattended run (MirvoDst.exe /S), the one
// place where their numbers are fixed. An interactive run always ends with 0.
// Deployment tools read these numbers: never renumber one, only add.

enum LauncherExitCode : int {
  kExitDone = 0,                  // the setup ran, its engine ended, the files are removed
  kExitBadCommandLine = 1,        // unknown switch, a switch given twice or without its value
  kExitLogUnwritable = 2,         // the /LOG file cannot be opened for appending
  kExitAnotherLauncher = 3,       // another launcher is starting or shows its dialog
  kExitNoDriveWithRoom = 4,       // no fixed drive has room for the temporary files
  kExitDamagedPayload = 5,        // an embedded file is missing or damaged
  kExitTempUnwritable = 6,        // a temporary folder or file cannot be created or written
  kExitSetupArgumentsTooLong = 7, // the text after -- does not fit setup.exe's command line
  kExitSetupNotStarted = 8,       // disk1\setup.exe cannot be started
  kExitEngineNotFound = 9,        // no engine window within 20 s, or its process not watchable
  kExitInterrupted = 10,          // WM_QUIT, WM_CLOSE or WM_ENDSESSION before the setup started
  kExitOutOfMemory = 11,          // the distributive tree cannot be built
  kExitOtherError = 12,           // any other error the launcher reports (its text is logged)
  kExitSetupFailed = 13,          // the setup ran to its end and reported a failure (its code)
  kExitLayoutNotEmpty = 14,       // /EXTRACT: the folder exists and holds something
  kExitLayoutNoRoom = 15,         // /EXTRACT: the folder's drive has no room for the files
  kExitRootOfAnotherUser = 16,    // the temporary folder left from before is another user's
};

// The highest code, for the lists of every code.
constexpr int kLastExitCode = kExitRootOfAnotherUser;

// A few words for the log's last line.
inline const char* ExitCodeMeaning(int code) {
  switch (code) {
    case kExitDone: return "done";
    case kExitBadCommandLine: return "command line not understood";
    case kExitLogUnwritable: return "log cannot be written";
    case kExitAnotherLauncher: return "another launcher is running";
    case kExitNoDriveWithRoom: return "no drive with room";
    case kExitDamagedPayload: return "embedded file missing or damaged";
    case kExitTempUnwritable: return "temporary file or folder cannot be written";
    case kExitSetupArgumentsTooLong: return "setup arguments too long";
    case kExitSetupNotStarted: return "setup cannot start";
    case kExitEngineNotFound: return "engine window not found";
    case kExitInterrupted: return "interrupted";
    case kExitOutOfMemory: return "out of memory";
    case kExitSetupFailed: return "the setup reported a failure";
    case kExitLayoutNotEmpty: return "the layout folder is not empty";
    case kExitLayoutNoRoom: return "the layout folder's drive has no room";
    case kExitRootOfAnotherUser: return "the temporary folder was made by another user";
    case kExitOtherError: return "launcher error";
    default: return "launcher error";
  }
}
