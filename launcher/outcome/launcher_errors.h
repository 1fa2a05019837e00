#pragma once
// Every error the launcher reports, as a value. A step returns it (kNone when
// it did what it was asked), and one table gives each its message box text
// and the exit code of an unattended run; a box, a log line and a code all
// come from the value, never from comparing texts.
#include <stddef.h>

#include "launcher/outcome/exit_codes.h"

enum class LauncherError : int {
  kNone,         // no error: the step did what it was asked
  kInterrupted,  // the progress callback stopped it (nothing to show: it was asked for)
  // The temporary root.
  kRootClaimedElsewhere,  // another launcher's claim: its setup may run from there
  kRootSetupRuns,         // the root's job holds a setup's process (its launcher was killed)
  kRootInUse,             // a file of a leftover root is open (a setup still runs)
  kRootRemains,           // something of a leftover root cannot be removed
  kRootOfAnotherUser,     // a leftover root made by another user (NT family): left whole
  kRootNotCreated,        // the root folder cannot be made
  kFolderNotCreated,      // a folder of the tree cannot be made
  // An embedded file.
  kResourceNotFound,
  kResourceNotSized,
  kResourceWrongSize,
  kResourceNotLoaded,
  kResourceNotLocked,
  kChecksumIncorrect,
  // The launcher's own file, checked whole before anything is written.
  kImageChecksumIncorrect,  // it does not match the checksum in its header
  kImageNotRead,            // it cannot be opened or read to the end
  // A temporary file.
  kFileNotCreated,
  kFileNotWritten,
  // The run.
  kDialogNotOpened,
  kSetupNotStarted,
  // A layout (/EXTRACT).
  kLayoutNotEmpty,  // the folder exists and holds something (or is a file)
  kLayoutNoRoom,    // the folder's drive has no room for the files
  // A layout to install from (/SOURCE).
  kSourceMismatch,  // a file of the distribution missing, changed or unreadable, or one more

  kCount
};

struct LauncherErrorRow {
  LauncherError error;
  const char* text;  // the message box text, byte for byte (null: nothing is shown)
  int exitCode;      // what an unattended run ends with
  const char* why;   // for the log, where the text alone does not tell (or null)
};

const LauncherErrorRow& ErrorRow(LauncherError error);

// Room for the longest text with the longest detail (a path).
constexpr size_t kErrorTextSize = 512;

// The error's text into out[size], a "%s" in it (the temporary folder it
// names) replaced by detail. False when it had to be cut, or there is none.
bool FormatErrorText(LauncherError error, const char* detail, char* out, size_t size);
