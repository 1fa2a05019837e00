#pragma once
// Every error the launcher reports, as a value. One table gives each its
// message box text and the exit code of an unattended run; a box, a log line
// and a code all come from the value, never from comparing texts.
#include "launcher/run/exit_codes.h"

enum class LauncherError : int {
  // The temporary root.
  kRootClaimedElsewhere,  // another launcher's claim: its setup may run from there
  kRootInUse,             // a file of a leftover root is open (a setup still runs)
  kRootRemains,           // something of a leftover root cannot be removed
  kRootNotCreated,        // the root folder cannot be made
  kFolderNotCreated,      // a folder of the tree cannot be made
  // An embedded file.
  kResourceNotFound,
  kResourceNotSized,
  kResourceWrongSize,
  kResourceNotLoaded,
  kResourceNotLocked,
  kChecksumIncorrect,
  // A temporary file.
  kFileNotCreated,
  kFileNotWritten,
  // The run.
  kDialogNotOpened,
  kSetupNotStarted,
  // A layout (/EXTRACT).
  kLayoutNotEmpty,  // the folder exists and holds something (or is a file)
  kLayoutNoRoom,    // the folder's drive has no room for the files

  kCount
};

struct LauncherErrorRow {
  LauncherError error;
  const char* text;  // the message box text, byte for byte
  int exitCode;      // what an unattended run ends with
  const char* why;   // for the log, where the text alone does not tell (or null)
};

const LauncherErrorRow& ErrorRow(LauncherError error);
