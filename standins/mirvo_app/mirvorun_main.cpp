// Stand-in for the background runner MirvoRun.exe: a hidden top-level window
// that closes when the setup asks it to ("WM_MIRVORUN_NOTIFY", wParam 12345).
#include <windows.h>

#include <stdio.h>

#include "standins/mirvo_app/standin_log.h"

namespace {

constexpr char kProgram[] = "MirvoRun.exe";
constexpr char kWindowClass[] = "MirvoRunMainWnd";
constexpr WPARAM kCloseRequest = 12345;
constexpr UINT_PTR kLifetimeTimer = 1;

UINT notifyMessage = 0;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == notifyMessage && notifyMessage != 0) {
    char detail[64];
    _snprintf(detail, sizeof detail - 1, "wParam=%lu lParam=%ld",
              static_cast<unsigned long>(wParam), static_cast<long>(lParam));
    detail[sizeof detail - 1] = '\0';
    AppendStandinLog(kProgram, "notify", detail);
    // Gone before the sender's SendMessage returns.
    if (wParam == kCloseRequest) DestroyWindow(window);
    return 0;
  }
  switch (message) {
    case WM_TIMER:
      if (wParam == kLifetimeTimer) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  AppendStandinLog(kProgram, "start", GetCommandLineA());
  notifyMessage = RegisterWindowMessageA("WM_MIRVORUN_NOTIFY");

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassA(&wc)) return 1;
  // A runner shows nothing: the window only receives the setup's request.
  HWND window = CreateWindowA(kWindowClass, "MirvoRun", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                              nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  SetTimer(window, kLifetimeTimer, kStandinLifetimeMs, nullptr);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
