// Program entry of MirvoDst.exe.
#include <windows.h>

#include <commctrl.h>

#include "launcher/launcher_state.h"
#include "launcher/messages.h"
#include "launcher/setup_launch.h"
#include "launcher/single_instance.h"
#include "launcher/welcome_dialog.h"

namespace {

bool AnotherLauncherAnswers() {
  // The running launcher brings its dialog to the front as it answers.
  return FindAnsweringWindow(launcher::distributiveMessage, 0, 0, launcher::kLauncherAnswer) !=
         nullptr;
}

INT_PTR RunWelcomeDialog() {
  return DialogBoxParamA(launcher::module, MAKEINTRESOURCEA(kWelcomeDialogId), nullptr,
                         WelcomeDialogProc, 0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // 1.-2.
  launcher::module = instance;
  launcher::distributiveMessage = RegisterWindowMessageA(launcher::kDistributiveMessageName);
  // 3.
  if (AnotherLauncherAnswers()) return 0;
  // 4. The progress bar's window class.
  InitCommonControls();
  // 5.-6.
  INT_PTR result = RunWelcomeDialog();
  if (result == -1) {
    ShowLauncherError(nullptr, kTextCannotOpenDialog);
    return 0;
  }
  // 7.
  if (result == kDialogExpanded && launcher::root.tempDrive != -1) {
    RunSetupAndWait(launcher::root);
  }
  return 0;
}
