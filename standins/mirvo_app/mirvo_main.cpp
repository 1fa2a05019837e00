// Stand-in for the application Mirvo.exe: a visible top-level window of the
// class the setup looks for, until it is closed.
#include <windows.h>

#include "standins/common/standin_log.h"
#include "standins/mirvo_app/standin_window.h"

namespace {

constexpr char kProgram[] = "Mirvo.exe";
constexpr char kWindowClass[] = "MirvoMasterWindow";

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    AppendStandinLog(kProgram, "close", "");
    DestroyWindow(window);
    return 0;
  }
  return StandinWindowDefault(window, message, wParam, lParam);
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
  HWND window = CreateStandinWindow(wc, "Velandrisca", WS_OVERLAPPEDWINDOW, {40, 40, 320, 200});
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  return RunStandinMessages();
}
