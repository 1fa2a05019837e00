// Stand-in for 40comupd.exe, the Common Controls updater. It does only what
// the test asks through environment variables that its starter passes on:
//   MIRVO_COMUPD_LOG      file to which it appends what it was started with:
//                         "command=<command line>", "folder=<current folder>",
//                         "process=<id>", "thread=<id>", one per line
//   MIRVO_COMUPD_HOLD     name of an event to wait for (at most 60 s) before
//                         doing anything else, so the test can look at its
//                         starter while that one waits
//   MIRVO_COMUPD_INSTALL  file copied over <system folder>\comctl32.dll:
//                         the "installed" newer library
// Without them it starts, does nothing and exits with 0.
#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

bool GetVariable(const char* name, char (&value)[1024]) {
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n != 0 && n < sizeof value;
}

void AppendLine(HANDLE file, const char* key, const char* value) {
  char line[2048];
  int n = _snprintf(line, sizeof line - 1, "%s=%s\r\n", key, value);
  if (n < 0) n = sizeof line - 1;
  line[n] = '\0';
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
}

void RecordStart(const char* logPath) {
  HANDLE file = CreateFileA(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char folder[1024] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  char process[16], thread[16];
  _snprintf(process, sizeof process, "%lu", GetCurrentProcessId());
  _snprintf(thread, sizeof thread, "%lu", GetCurrentThreadId());
  process[15] = thread[15] = '\0';
  AppendLine(file, "command", GetCommandLineA());
  AppendLine(file, "folder", folder);
  AppendLine(file, "process", process);
  AppendLine(file, "thread", thread);
  CloseHandle(file);
}

void WaitForRelease(const char* eventName) {
  HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, eventName);
  if (event == nullptr) return;
  WaitForSingleObject(event, 60000);
  CloseHandle(event);
}

bool InstallLibrary(const char* source) {
  char target[MAX_PATH];
  UINT n = GetSystemDirectoryA(target, MAX_PATH);
  if (n == 0 || n + 14 >= MAX_PATH) return false;
  strcat(target, "\\comctl32.dll");
  SetFileAttributesA(target, FILE_ATTRIBUTE_NORMAL);
  return CopyFileA(source, target, FALSE) != 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char value[1024];
  if (GetVariable("MIRVO_COMUPD_LOG", value)) RecordStart(value);
  if (GetVariable("MIRVO_COMUPD_HOLD", value)) WaitForRelease(value);
  if (GetVariable("MIRVO_COMUPD_INSTALL", value) && !InstallLibrary(value)) return 2;
  return 0;
}
