// Stand-in for the application Mirvo.exe: a visible top-level window of the
// class the setup looks for, until it is closed.
#include <windows.h>

#include "standins/mirvo_app/standin_log.h"

namespace {

constexpr char kProgram[] = "Mirvo.exe";
constexpr char kWindowClass[] = "MirvoMasterWindow";
constexpr UINT_PTR kLifetimeTimer = 1;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kLifetimeTimer) DestroyWindow(window);
      return 0;
    case WM_CLOSE:
      AppendStandinLog(kProgram, "close", "");
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  AppendStandinLog(kProgram, "start", GetCommandLineA());

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassA(&wc)) return 1;
  HWND window = CreateWindowA(kWindowClass, "Velandrisca", WS_OVERLAPPEDWINDOW, 40, 40, 320, 200,
                              nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  SetTimer(window, kLifetimeTimer, kStandinLifetimeMs, nullptr);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
