#include "standins/setup_engine/setup_script.h"

#include "common/bounded_text.h"
#include "standins/common/standin_log.h"
#include "standins/setup_engine/pages.h"
#include "standins/setup_engine/product_install.h"

namespace {

// Without a trailing backslash (except a drive's root), so file names join
// with one; VlInst adds its own.
void ChooseInstallFolder(const EngineSettings& settings, int previousVersion,
                         const char* previousFolder, char (&folder)[MAX_PATH]) {
  bool upgrade = previousVersion != 0 && previousFolder[0] != '\0';
  BoundedCopy(folder, upgrade ? previousFolder : settings.installFolder);
  int length = lstrlenA(folder);
  if (length > 3 && folder[length - 1] == '\\') folder[length - 1] = '\0';
  LogLine("engine: installation folder %s", folder);
}

void ReportFailure(HWND owner, const EngineSettings& settings, const char* text) {
  LogLine("engine: %s", text);
  if (!settings.unattended && !settings.silent)
    MessageBoxA(owner, text, "Velandrisca 1.4 Setup", MB_OK | MB_ICONERROR);
}

// Until the hold file exists, so a watcher can look at the finished setup.
void WaitForHold(const EngineSettings& settings) {
  while (!HoldReleased(settings)) {
    PumpPendingMessages();
    Sleep(100);
  }
}

// The file of the source folder that the settings name, held open with read
// sharing only for as long as the script runs, as an engine holds a cabinet
// it reads from.
class KeptOpen {
 public:
  KeptOpen(const EngineSettings& settings, const char* source) {
    char path[MAX_PATH];
    if (settings.keepOpen[0] == '\0' ||
        !BoundedFormat(path, sizeof path, "%s\\%s", source, settings.keepOpen)) {
      return;
    }
    handle_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    LogLine("engine: %s %s", handle_ != INVALID_HANDLE_VALUE ? "keeps open" : "cannot open", path);
  }
  ~KeptOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  KeptOpen(const KeptOpen&) = delete;
  KeptOpen& operator=(const KeptOpen&) = delete;

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

int RunSetupScript(EngineWindow& window, const EngineSettings& settings,
                   const ExtensionLibrary& extension, const char* source) {
  HWND owner = window.Handle();
  int unused = 0;
  const KeptOpen kept(settings, source);

  // 1. Is the application running, which earlier version is installed, where.
  window.SetStatus("Checking for an earlier installation...");
  int previousVersion = 0;
  char previousFolder[MAX_PATH] = {};
  if (extension.Call(kCheckBeforeInstall, owner, &previousVersion, previousFolder) != 0)
    return kSetupStoppedByCheck;
  char folder[MAX_PATH];
  ChooseInstallFolder(settings, previousVersion, previousFolder, folder);

  // 2. The person confirms the folder (or cancels before anything is changed);
  //    a silent setup takes it as it is.
  window.SetStatus("Ready to install.");
  if (!settings.silent && !ShowReadyPage(owner, settings, folder)) {
    LogLine("engine: cancelled on the ready page");
    return kSetupCancelled;
  }

  // 3. The runner must let go of its files before they are replaced.
  window.SetStatus("Closing Velandrisca...");
  extension.Call(kCloseBeforeMovingFiles, owner, &unused, folder);

  // 4. The system's Common Controls library.
  window.SetStatus("Checking the Common Controls library...");
  extension.Call(kInstallComctl32, owner, &unused, folder);

  // 5. The file transfer and the keys the setup itself owns.
  window.SetStatus("Copying the files of Velandrisca 1.4...");
  int installed = 0;
  if (!InstallProductFiles(source, folder, &installed)) {
    ReportFailure(owner, settings, "Cannot install the files of Velandrisca 1.4.");
    return kSetupFailed;
  }
  LogLine("engine: installed %d files into %s", installed, folder);
  if (!WriteProductKeys(folder)) {
    ReportFailure(owner, settings, "Cannot write the registry entries of Velandrisca 1.4.");
    return kSetupFailed;
  }
  LogLine("engine: product keys written");

  // 6. Settings, shortcuts and registry entries once the files are in place.
  window.SetStatus("Updating the registry...");
  extension.Call(kModifyRegistry, owner, &unused, folder);

  // 7. The finish page's choices, then the last call.
  window.SetStatus("Setup is complete.");
  int options = 0;
  if (settings.silent) {
    // What a response file would answer: the given choices, else none.
    options = settings.finishOptions >= 0 ? settings.finishOptions : 0;
  } else {
    LogLine("engine: finish page shown");
    options = ShowFinishPage(owner, settings);
  }
  LogLine("engine: finish options %d", options);
  WaitForHold(settings);
  // The programs started now inherit the current folder: theirs, not one
  // in the launcher's temporary tree, which must go when the engine ends.
  SetCurrentDirectoryA(folder);
  extension.Call(kStartApplication, owner, &options, folder);
  return kSetupCompleted;
}
