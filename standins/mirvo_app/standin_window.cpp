#include "standins/mirvo_app/standin_window.h"

namespace {

constexpr UINT_PTR kLifetimeTimer = 1;

}  // namespace

LRESULT StandinWindowDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

HWND CreateStandinWindow(const WNDCLASSA& windowClass, const char* title, DWORD style,
                         const StandinPlace& place) {
  if (!RegisterClassA(&windowClass)) return nullptr;
  HWND window = CreateWindowA(windowClass.lpszClassName, title, style, place.left, place.top,
                              place.width, place.height, nullptr, nullptr, windowClass.hInstance,
                              nullptr);
  if (window != nullptr) SetTimer(window, kLifetimeTimer, kStandinLifetimeMs, nullptr);
  return window;
}

int RunStandinMessages() {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}
