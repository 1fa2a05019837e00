#pragma once
// The launcher's command line. Without /S it means nothing (the welcome
// dialog opens whatever is written there); with /S it asks for an unattended
// run and every word before "--" must be a switch the launcher knows:
//   /S            unattended: no dialog, no message boxes, an exit code
//   /LOG=<file>   append one line per step and per error to <file>
//   --            the rest of the line goes to disk1\setup.exe as it stands
// Switches are matched without regard to letter case. A word may be quoted
// ("/LOG=C:\my logs\setup.log"); the quotes are not part of it.
#include <windows.h>

enum class LaunchOptionsProblem {
  kNone,
  kUnknownSwitch,   // a word that is no switch of the launcher
  kRepeatedSwitch,  // /LOG given twice (which one would be meant?)
  kMissingValue,    // /LOG= without a file name
  kValueTooLong,    // a /LOG file name of MAX_PATH characters or more
};

struct LaunchOptions {
  bool unattended = false;
  LaunchOptionsProblem problem = LaunchOptionsProblem::kNone;
  char problemWord[64] = {};  // the word the problem is about (cut to fit)
  char logPath[MAX_PATH] = {};  // empty: no log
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

// ParseLaunchOptions of this process's command line.
LaunchOptions ReadLaunchOptions();
