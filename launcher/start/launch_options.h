#pragma once
// The launcher's command line. Without /S or /EXTRACT it means nothing but
// /? and /LOG (the welcome dialog opens whatever else is written there); with
// either it asks for an unattended run and every word before "--" must be a
// switch the launcher knows:
//   /S                 unattended: no dialog, no message boxes, an exit code
//   /EXTRACT=<folder>  unattended: lay the distribution out in <folder>
//                      (disk1..disk4) and start nothing
//   /SOURCE=<folder>   unattended: install from such a layout, as /S does
//                      from the temporary root (not with /EXTRACT)
//   /LOG=<file>        append one line per step and per error to <file>
//                      (in an interactive run too)
//   /? or /HELP        a box listing the switches and the exit codes
//   --                 the rest of the line goes to disk1\setup.exe as it stands
// Switches are matched without regard to letter case. A word may be quoted
// ("/LOG=C:\my logs\setup.log"); the quotes are not part of it.
#include <windows.h>

enum class LaunchOptionsProblem {
  kNone,
  kUnknownSwitch,   // a word that is no switch of the launcher
  kRepeatedSwitch,  // /LOG or /EXTRACT given twice (which one would be meant?)
  kMissingValue,    // /LOG= or /EXTRACT= without a name
  kValueTooLong,    // a /LOG or /EXTRACT name of MAX_PATH characters or more
  kConflictingSwitch,  // /SOURCE with /EXTRACT: install from a layout, or make one
  kLogInTempRoot,   // a /LOG file inside X:\~mirvo.tmp, which the launcher clears and fills
};

struct LaunchOptions {
  // Written out, so that the compiler clears the fields and sets the one
  // pointer: as an aggregate it copies an 856-byte image of the defaults
  // that it keeps among the image's writable data.
  LaunchOptions() {}

  bool unattended = false;  // /S, or /EXTRACT
  bool help = false;        // /? or /HELP
  char extractFolder[MAX_PATH] = {};  // empty: no /EXTRACT
  char sourceFolder[MAX_PATH] = {};   // empty: no /SOURCE
  LaunchOptionsProblem problem = LaunchOptionsProblem::kNone;
  char problemWord[64] = {};  // the word the problem is about (cut to fit)
  char logPath[MAX_PATH] = {};  // empty: no log; by its full path once ResolveLogPath ran
  // The text after "--" and the blanks that follow it, as it stands (spaces,
  // quotes and all); "" when there is none. Points into the parsed text.
  const char* setupArguments = "";
};

// Parses the arguments, the command line without the program's name.
void ParseLaunchOptions(const char* arguments, LaunchOptions* options);

// The process's own command line without the program's name, by the rule
// Windows applies to it: a quoted name ends at its closing quote, an unquoted
// one at the first blank.
const char* SkipProgramName(const char* commandLine);

// The /LOG file by its full path from the current folder now, once, so that
// every line and the setup's MIRVO_LOG name one file whatever the launcher's
// current folder becomes. A name whose full path does not fit MAX_PATH is
// kValueTooLong; one inside a temporary root X:\~mirvo.tmp (any drive, by
// its long or its short name) is kLogInTempRoot: the launcher clears that
// folder before it expands into it and removes it after the setup, so such a
// log would lose its first lines and keep the root alive, and one among the
// setup's files would change a file the setup reads. Either leaves the run
// without a log (the problem is reported as the command line's).
void ResolveLogPath(LaunchOptions* options);

// True when a full path lies in X:\~mirvo.tmp of some drive, or is it.
bool LiesInTempRoot(const char* fullPath);

// ParseLaunchOptions of this process's command line, with ResolveLogPath.
LaunchOptions ReadLaunchOptions();
