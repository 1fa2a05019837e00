// Kept running by the test session so that Wine's services stay up between
// test programs (otherwise each test pays the start and stop of them). Its
// window also brings up Wine's desktop before any test runs: test programs
// that start together and race to create it have been seen to hang.
// Usage: wine_keeper.exe [<file to create once the window exists>]
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "MirvoTestKeeper";
  RegisterClassA(&wc);
  CreateWindowA("MirvoTestKeeper", "keeper", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (commandLine != nullptr && commandLine[0] != '\0') {
    HANDLE ready = CreateFileA(commandLine, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
