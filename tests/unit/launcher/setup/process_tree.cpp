// A process tree for the tests of the setup's job, described on its command
// line: "process_tree <code> <ms> [<marker file>|-] [-- <the child's own
// description>]". Each process first starts its child (if any), then waits
// <ms>, writes its marker file (if named) and ends with <code>. So
// "process_tree 0 0 - -- 5 300 C:\x" is a setup program that ends at once
// and leaves a child that ends 300 ms later with 5, after writing C:\x. A
// child's description that starts with "=<image>" starts that copy of the
// program instead of this one ("-- =C:\app\process_tree.exe 0 5000 -").
#include <windows.h>

#include <stdlib.h>
#include <string.h>

namespace {

// The command line after the program's own name.
const char* Arguments() {
  const char* text = GetCommandLineA();
  if (*text == '"') {
    for (++text; *text != '\0' && *text != '"';) ++text;
    if (*text == '"') ++text;
  } else {
    while (*text != '\0' && *text != ' ') ++text;
  }
  while (*text == ' ') ++text;
  return text;
}

void StartChild(const char* description) {
  char image[MAX_PATH];
  if (description[0] == '=') {
    const char* end = strchr(description, ' ');
    if (end == nullptr || end - description >= MAX_PATH) ExitProcess(96);
    lstrcpynA(image, description + 1, static_cast<int>(end - description));
    description = end + 1;
  } else {
    const DWORD n = GetModuleFileNameA(nullptr, image, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) ExitProcess(99);
  }
  char commandLine[2048];
  if (lstrlenA(image) + lstrlenA(description) + 4 >= static_cast<int>(sizeof commandLine))
    ExitProcess(98);
  lstrcpyA(commandLine, "\"");
  lstrcatA(commandLine, image);
  lstrcatA(commandLine, "\" ");
  lstrcatA(commandLine, description);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(image, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    ExitProcess(97);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

int main() {
  char own[2048];
  lstrcpynA(own, Arguments(), sizeof own);
  char* child = strstr(own, " -- ");
  if (child != nullptr) {
    *child = '\0';
    StartChild(child + 4);
  }
  const int code = atoi(strtok(own, " "));
  const char* delay = strtok(nullptr, " ");
  const char* marker = strtok(nullptr, " ");
  if (delay != nullptr) Sleep(static_cast<DWORD>(atoi(delay)));
  if (marker != nullptr && lstrcmpA(marker, "-") != 0) {
    HANDLE file = CreateFileA(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return code;
}
