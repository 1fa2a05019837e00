// Kept running by the test session so that Wine's services stay up between
// test programs (otherwise each test pays the start and stop of them).
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = "MirvoTestKeeper";
  RegisterClassA(&wc);
  CreateWindowA("MirvoTestKeeper", "keeper", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}
