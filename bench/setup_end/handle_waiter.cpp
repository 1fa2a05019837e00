// The anchor of the setup-end measure: a program that opens a process by its
// id, says it is ready (the file named second), waits on the handle and ends.
#include <windows.h>

#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(atoi(argv[1])));
  if (process == nullptr) return 3;
  HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 4;
  CloseHandle(ready);
  WaitForSingleObject(process, INFINITE);
  return 0;
}
