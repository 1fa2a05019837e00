#include "launcher/setup/setup_stop.h"

#include "common/bounded_text.h"
#include "launcher/outcome/exit_codes.h"
#include "launcher/temp_root/temp_root.h"

void PrepareSetupResult(bool fromLayout, int tempDrive, const StepLog& log,
                        SetupResultFile* file) {
  bool made = false;
  if (fromLayout) {
    made = file->CreateInTempFolder();
  } else {
    char path[MAX_PATH];
    char tempRoot[kTempRootLength + 1];
    FormatTempRoot(tempDrive, tempRoot);
    made = BoundedFormat(path, sizeof path, "%s\\%s", tempRoot, kResultFileName) &&
           file->CreateAt(path);
  }
  if (!made) log.Write("setup", "no file for the setup to say why it stops");
}

int StopOutcome(const SetupResultFile& file, int code, const StepLog& log) {
  const SetupStopReason reason = file.Read();
  switch (reason.stop) {
    case SetupStop::kNone:
      return code;
    case SetupStop::kApplicationRunning:
      log.Write("setup", "the setup stopped: Velandrisca is running");
      return kExitApplicationRunning;
    case SetupStop::kNewerVersion:
      log.WriteFormat("setup", "the setup stopped: Velandrisca %s, a newer version, is installed",
                      reason.version);
      return kExitNewerVersionInstalled;
  }
  return code;
}
