#pragma once
// What the engine's starter asks of it, read from the environment once:
//   MIRVO_ENGINE_DEFAULTS=1  answer every page with its default
//   MIRVO_FINISH_OPTIONS=n   the finish page's choices (1 start, 2 readme)
//   MIRVO_ENGINE_MODE=late:<ms>  wait that long before showing the window
//   MIRVO_ENGINE_MODE=exit:<n>   end at once with exit code n, no window shown
//                            (a setup that refuses before its first page)
//   MIRVO_ENGINE_MODE=linger:<ms>:<n>  first start a helper process of its own
//                            that waits for the engine's end, then <ms> more,
//                            and ends with exit code n (the self-deleting
//                            helper a real engine leaves behind)
//   MIRVO_ENGINE_HOLD=<file> keep the finish page until the file exists
//   MIRVO_ENGINE_KEEP_OPEN=<name>  keep that file of the source folder open
//                            (read sharing only) while the script runs, as
//                            an engine keeps a cabinet open while it reads it
//   MIRVO_INSTALL_FOLDER=<folder>  folder when no earlier one is reported
//   MIRVO_ENGINE_EXIT_CODE=n the exit code to end with once the script has run
//                            (a setup that reports its own failure)
// and from its arguments after the source folder (what SETUP.EXE was given):
//   -s (or /s, any case)     silent: no window shown, no pages, no boxes; the
//                            finish page's choices are MIRVO_FINISH_OPTIONS or 0
// Every argument is logged as "engine: argument <text>"; unknown ones are
// logged and otherwise ignored, as an engine ignores what it does not know.
#include <windows.h>

class EngineArguments;

struct EngineSettings {
  bool unattended = false;
  bool silent = false;
  int finishOptions = -1;  // -1 = not given
  DWORD lateMs = 0;
  int exitAtOnce = -1;  // -1 = run the setup
  bool linger = false;
  DWORD lingerMs = 0;
  int lingerCode = 0;
  char holdFile[MAX_PATH] = {};
  char keepOpen[MAX_PATH] = {};
  int exitCode = -1;  // -1 = the script's own
  char installFolder[MAX_PATH] = {};
};

void ReadEngineSettings(EngineSettings* settings);

// The switches after the source folder (the first argument).
void ReadEngineSwitches(const EngineArguments& arguments, EngineSettings* settings);

// True when no hold file is named or the named one exists.
bool HoldReleased(const EngineSettings& settings);
