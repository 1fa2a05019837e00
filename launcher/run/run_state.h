#pragma once
// The one state of a launcher's run: what the entry sets before anything
// else, the tree and the drive the files step chooses, the run's log and
// guard, and the first error reported. Every step receives it; it is written
// by the entry and the steps of launcher/run/launcher_run.cpp only.
#include <windows.h>

#include "launcher/payload/distributive.h"
#include "launcher/run/launcher_errors.h"
#include "launcher/start/start_guard.h"
#include "launcher/unattended/log.h"

class RunMode;

struct RunState {
  RunState() = default;
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  HMODULE module = nullptr;         // source of the dialog and the embedded files
  UINT distributiveMessage = 0;     // the registered "MIRVOMSG_DST"
  Distributive root;                // the one tree and its drive; freed at exit
  const char* setupArguments = "";  // what disk1\setup.exe gets after its name
  const char* layoutFolder = nullptr;  // /EXTRACT's folder: a layout, no temporary root
  UnattendedLog log;                // the /LOG file; off without one
  StartGuard guard;                 // one launcher at a time until the files are written
  RunMode* mode = nullptr;          // how the run asks and shows; null: boxes

  // The first error reported decides an unattended run's exit code.
  bool errorReported = false;
  LauncherError firstError = LauncherError::kRootNotCreated;

  // Logs the error's text (and why, where the text does not tell) and keeps
  // it when it is the first.
  void NoteError(LauncherError error);
  // The exit code of the first error, or `fallback` when none was reported.
  int ErrorCodeOr(int fallback) const;
};

namespace launcher {

// A static object: constructed with an empty tree and tempDrive -1 before the
// entry runs; its destructor, registered with the runtime's exit handlers,
// releases the tree when the process ends.
extern RunState state;

// What a launcher's dialog answers to "MIRVOMSG_DST" and what the probe of a
// second launcher looks for ("MIRV").
constexpr LRESULT kLauncherAnswer = 0x4D495256;

constexpr const char kDistributiveMessageName[] = "MIRVOMSG_DST";

}  // namespace launcher
