#include "launcher/start/usage.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "launcher/outcome/exit_codes.h"
#include "launcher/outcome/messages.h"

namespace {

constexpr const char kSwitches[] =
    "MirvoDst.exe [/S] [/LOG=<file>] [/EXTRACT=<folder> | /SOURCE=<folder>] "
    "[-- <setup arguments>]\r\n"
    "\r\n"
    "/S\tUnattended: no dialog and no message box; the outcome is the exit code.\r\n"
    "/LOG=<file>\tAppends one line per step and per error to the file.\r\n"
    "/EXTRACT=<folder>\tLays the distribution out in the folder (disk1..disk4), with every "
    "check, and starts nothing; unattended.\r\n"
    "/SOURCE=<folder>\tInstalls from such a layout, checked file by file first; "
    "unattended.\r\n"
    "--\tThe rest of the line goes to disk1\\setup.exe as it stands.\r\n"
    "/? or /HELP\tThis list.\r\n"
    "\r\n"
    "Exit codes of an unattended run:\r\n";

constexpr size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// The length of a code's line, "<code>\t<meaning>\r\n" as ShowUsage writes it.
constexpr size_t CodeLineLength(const ExitCodeRow& row) {
  size_t digits = 1;
  for (int rest = row.code; rest >= 10; rest /= 10) ++digits;
  return digits + Length("\t") + Length(row.meaning) + Length("\r\n");
}

constexpr size_t LongestCodeLine() {
  size_t longest = 0;
  for (const ExitCodeRow& row : kExitCodes)
    if (CodeLineLength(row) > longest) longest = CodeLineLength(row);
  return longest;
}

// The whole text, worked out from the switches and the table of codes, so
// that its buffer always holds it: a code or a longer meaning added to the
// table makes room for itself.
constexpr size_t UsageLength() {
  size_t length = Length(kSwitches);
  for (const ExitCodeRow& row : kExitCodes) length += CodeLineLength(row);
  return length;
}

}  // namespace

void ShowUsage() {
  char text[UsageLength() + 1];
  BoundedCopy(text, kSwitches);
  for (const ExitCodeRow& row : kExitCodes) {
    char line[LongestCodeLine() + 1];
    BoundedFormat(line, sizeof line, "%d\t%s\r\n", row.code, row.meaning);
    BoundedAppend(text, line);
  }
  MessageBoxA(nullptr, text, kLauncherCaption, MB_OK | MB_ICONINFORMATION);
}
