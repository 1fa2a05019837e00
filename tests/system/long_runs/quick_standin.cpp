// A program that answers at once: started as Mirvo.exe, MirvoRun.exe or the
// .txt viewer by the long runs, it appends a line with its own file name to
// the file named by MIRVO_LONG_RUN_STARTS and ends, so many starts leave no
// lingering processes and can still be counted.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char log[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("MIRVO_LONG_RUN_STARTS", log, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 1;
  const char* name = self;
  for (const char* p = self; *p != '\0'; ++p)
    if (*p == '\\') name = p + 1;
  // Several of these run at once (the shell does not wait for the viewer),
  // and Wine's appends from separate processes can overwrite each other:
  // one writer at a time.
  HANDLE turn = CreateMutexA(nullptr, FALSE, "MirvoLongRunStartsLog");
  if (turn == nullptr) return 1;
  WaitForSingleObject(turn, 30000);
  HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ReleaseMutex(turn);
    CloseHandle(turn);
    return 1;
  }
  char line[MAX_PATH + 2];
  int used = 0;
  while (name[used] != '\0' && used < MAX_PATH) {
    line[used] = name[used];
    ++used;
  }
  line[used++] = '\r';
  line[used++] = '\n';
  DWORD written = 0;
  SetFilePointer(file, 0, nullptr, FILE_END);
  WriteFile(file, line, static_cast<DWORD>(used), &written, nullptr);
  CloseHandle(file);
  ReleaseMutex(turn);
  CloseHandle(turn);
  return 0;
}
