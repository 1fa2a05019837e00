// Stand-in for the background runner MirvoRun.exe: a hidden top-level window
// that closes when the setup asks it to ("WM_MIRVORUN_NOTIFY", wParam 12345).
#include <windows.h>

#include <stdio.h>

#include "standins/common/standin_log.h"
#include "standins/mirvo_app/standin_window.h"

namespace {

constexpr char kProgram[] = "MirvoRun.exe";
constexpr char kWindowClass[] = "MirvoRunMainWnd";
constexpr WPARAM kCloseRequest = 12345;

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
  return StandinWindowDefault(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  AppendStandinLog(kProgram, "start", GetCommandLineA());
  notifyMessage = RegisterWindowMessageA("WM_MIRVORUN_NOTIFY");

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kWindowClass;
  // A runner shows nothing: the window only receives the setup's request.
  HWND window = CreateStandinWindow(wc, "MirvoRun", WS_OVERLAPPED, {0, 0, 100, 100});
  if (window == nullptr) return 1;
  return RunStandinMessages();
}
