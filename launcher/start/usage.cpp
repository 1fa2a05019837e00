#include "launcher/start/usage.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "launcher/outcome/exit_codes.h"
#include "launcher/outcome/messages.h"

namespace {

constexpr const char kSwitches[] =
    "MirvoDst.exe [/S] [/LOG=<file>] [/EXTRACT=<folder>] [-- <setup arguments>]\r\n"
    "\r\n"
    "/S\tUnattended: no dialog and no message box; the outcome is the exit code.\r\n"
    "/LOG=<file>\tAppends one line per step and per error to the file.\r\n"
    "/EXTRACT=<folder>\tLays the distribution out in the folder (disk1..disk4), with every "
    "check, and starts nothing; unattended.\r\n"
    "--\tThe rest of the line goes to disk1\\setup.exe as it stands.\r\n"
    "/? or /HELP\tThis list.\r\n"
    "\r\n"
    "Exit codes of an unattended run:\r\n";

}  // namespace

void ShowUsage() {
  char text[2048];
  BoundedCopy(text, kSwitches);
  for (int code = 0; code <= kLastExitCode; ++code) {
    char line[96];
    BoundedFormat(line, sizeof line, "%d\t%s\r\n", code, ExitCodeMeaning(code));
    BoundedAppend(text, line);
  }
  MessageBoxA(nullptr, text, kLauncherCaption, MB_OK | MB_ICONINFORMATION);
}
