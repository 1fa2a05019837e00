// Program entry of MirvoDst.exe.
#include <windows.h>

#include "launcher/interactive/interactive_mode.h"
#include "launcher/run/launcher_run.h"
#include "launcher/start/launch_options.h"
#include "launcher/start/library_search.h"
#include "launcher/start/usage.h"
#include "launcher/unattended/unattended_mode.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The library search, restricted before anything else can load a library
  // from the program's folder.
  RestrictLibrarySearch();
  // The run's state: the module and the registered message. The one place
  // that knows the program's run; every step gets what it needs from here.
  RunState& state = launcher::state;
  state.module = instance;
  state.distributiveMessage = RegisterWindowMessageA(launcher::kDistributiveMessageName);
  // The mode, chosen once. /S: no dialog, the outcome as the exit code.
  // Without it the command line means nothing and the exit code is 0.
  const LaunchOptions options = ReadLaunchOptions();
  // /? or /HELP: the switches and the codes, and nothing else.
  if (options.help) {
    ShowUsage();
    return 0;
  }
  if (options.unattended) {
    UnattendedMode unattended(options);
    return RunLauncher(state, unattended);
  }
  InteractiveMode interactive(&options);
  RunLauncher(state, interactive);
  return 0;
}
