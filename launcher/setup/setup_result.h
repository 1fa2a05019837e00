#pragma once
// Why an unattended setup stopped, as the extension tells it. The engine's
// exit code says only that the script ended early; a deployment tool needs
// "try again later" (Velandrisca is running) apart from "not applicable" (a
// newer version is installed) and from a failure. Before the setup starts the
// launcher makes an empty file and names it in MIRVO_RESULT; when the
// extension's check stops the setup it writes one line there ("running", or
// "newer <version>"); once the setup's processes have ended the launcher
// reads the line and deletes the file. No line, or one not understood, tells
// nothing: the run ends as it would without the file.
#include <windows.h>
#include <stddef.h>

#include "common/setup_environment.h"

// The result file's name in the temporary root, beside disk1..disk4 (no file
// of the distribution lies at the root's top).
constexpr const char kResultFileName[] = "setup.result";

enum class SetupStop {
  kNone,                // the setup did not say it stopped (or said nothing understood)
  kApplicationRunning,  // "running"
  kNewerVersion,        // "newer <version>"
};

// The longest version name kept for the log (a registry key's name is cut).
constexpr size_t kStopVersionSize = 64;

struct SetupStopReason {
  SetupStop stop = SetupStop::kNone;
  char version[kStopVersionSize] = {};  // kNewerVersion: as the extension names it
};

// The reason a result file's text gives: its first line, up to CR, LF or the
// end, must be "running" or "newer " and a version of printable characters.
SetupStopReason ParseSetupResult(const char* text, size_t length);

// The file for one setup: made new (it must not exist), named in the
// environment the setup inherits, deleted and unnamed when this ends.
class SetupResultFile {
 public:
  SetupResultFile() = default;
  ~SetupResultFile();
  SetupResultFile(const SetupResultFile&) = delete;
  SetupResultFile& operator=(const SetupResultFile&) = delete;

  // The file at path. False (nothing named) when it cannot be made.
  bool CreateAt(const char* path);
  // A file of a new name in the account's temporary folder (a run from a
  // layout has no temporary root of its own).
  bool CreateInTempFolder();
  // What the setup wrote, read once its processes have ended.
  SetupStopReason Read() const;
  // Deletes the file now and takes it out of the environment.
  void Remove();

 private:
  char path_[MAX_PATH] = {};
};
