// Stand-in for the application Mirvo.exe: a visible top-level window of the
// class the setup looks for, until it is closed. It says what it is and
// where it was started from, so that a picture of a finished setup shows it.
#include <windows.h>

#include "standins/common/standin_log.h"
#include "standins/mirvo_app/standin_window.h"

namespace {

constexpr char kProgram[] = "Mirvo.exe";
constexpr char kWindowClass[] = "MirvoMasterWindow";

void Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  char text[MAX_PATH + 96] = "Velandrisca 1.4 (stand-in application)\r\n\r\nStarted from\r\n";
  const int used = lstrlenA(text);
  GetModuleFileNameA(nullptr, text + used, static_cast<DWORD>(sizeof text - used - 1));
  RECT area;
  GetClientRect(window, &area);
  InflateRect(&area, -12, -12);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, -1, &area, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint(window);
    return 0;
  }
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
