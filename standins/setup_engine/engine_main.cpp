// The stand-in setup engine (carried as disk1\_INST32I.EX_, started by
// SETUP.EXE with the source folder as its argument). It plays the product's
// setup script: takes the support files out of _sys1.cab, binds VlInst.dll
// and calls its exports around the file transfer.
#include <windows.h>

#include "common/bounded_text.h"
#include "standins/common/standin_log.h"
#include "standins/setup_engine/cabinet.h"
#include "standins/setup_engine/engine_arguments.h"
#include "standins/setup_engine/engine_settings.h"
#include "standins/setup_engine/engine_window.h"
#include "standins/setup_engine/extension_library.h"
#include "standins/setup_engine/lingering_helper.h"
#include "standins/setup_engine/setup_script.h"
#include "standins/setup_engine/support_folder.h"

namespace {

// The first argument, else the engine's own folder; no trailing backslash.
bool FindSourceFolder(const EngineArguments& arguments, char (&folder)[MAX_PATH]) {
  bool found = false;
  if (arguments.Count() > 1)
    found = WideCharToMultiByte(CP_ACP, 0, arguments.At(1), -1, folder, MAX_PATH, nullptr,
                                nullptr) > 0;
  if (!found) {
    DWORD n = GetModuleFileNameA(nullptr, folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    char* slash = folder + n;
    while (slash > folder && *slash != '\\') --slash;
    *slash = '\0';
  }
  int length = lstrlenA(folder);
  if (length > 3 && folder[length - 1] == '\\') folder[length - 1] = '\0';
  return folder[0] != '\0';
}

// VlInst.dll and 40comupd.exe, which VlInst wants in its own folder.
bool ExtractSupportFiles(const char* source, SupportFolder& support) {
  char cabinet[MAX_PATH];
  int count = 0;
  if (!support.Create() ||
      !BoundedFormat(cabinet, sizeof cabinet, "%s\\_sys1.cab", source) ||
      !ExtractCabinet(cabinet, support.Path(), &count)) {
    LogLine("engine: cannot expand the support files from %s", cabinet);
    return false;
  }
  LogLine("engine: expanded %d support files into %s", count, support.Path());
  return true;
}

void RemoveSupportFiles(ExtensionLibrary& extension, SupportFolder& support) {
  extension.Unload();
  if (support.Remove())
    LogLine("engine: support files removed");
  else
    LogLine("engine: support files not removed from %s", support.Path());
}

int Finish(int code) {
  LogLine("engine: exit code %d", code);
  LogLine("engine: finished");
  return code;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const EngineArguments arguments;
  if (IsLingeringHelper(arguments)) return RunLingeringHelper(arguments);
  // 1. The starter's wishes (unattended answers, late window, hold file, the
  //    silent switch).
  EngineSettings settings;
  ReadEngineSettings(&settings);
  LogLine("engine: started");
  ReadEngineSwitches(arguments, &settings);
  if (settings.silent) LogLine("engine: silent setup");
  char source[MAX_PATH];
  if (!FindSourceFolder(arguments, source)) return Finish(kSetupFailed);
  // A setup that refuses before its first page: no window at all.
  if (settings.exitAtOnce >= 0) return Finish(settings.exitAtOnce);
  if (settings.linger && !StartLingeringHelper(settings.lingerMs, settings.lingerCode))
    LogLine("engine: cannot start the lingering helper (error %lu)", GetLastError());

  // 2. The main window the launcher waits for.
  if (settings.lateMs != 0) Sleep(settings.lateMs);
  EngineWindow window;
  // Silent, the window is there for the launcher to find, but not shown.
  if (!window.Create(instance, !settings.silent)) return Finish(kSetupFailed);
  LogLine(settings.silent ? "engine: window created, hidden" : "engine: window shown");

  // 3. The support files and the extension.
  window.SetStatus("Preparing the setup...");
  SupportFolder support;
  ExtensionLibrary extension;
  if (!ExtractSupportFiles(source, support) || !extension.Load(support.Path())) {
    RemoveSupportFiles(extension, support);
    return Finish(kSetupFailed);
  }

  // 4. The script.
  int code = RunSetupScript(window, settings, extension, source);

  // 5. Clean up after ourselves; the launcher removes the rest.
  RemoveSupportFiles(extension, support);
  return Finish(settings.exitCode >= 0 ? settings.exitCode : code);
}
