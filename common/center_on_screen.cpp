#include "common/center_on_screen.h"

int CenterCoordinate(int screenSize, int size) {
  int position = (screenSize - size) / 2;
  if (position < 0) {
    position = 0;
  } else if (position + size > screenSize) {
    position = screenSize - size;
  }
  return position;
}

void CenterOnScreen(HWND window) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return;
  int x = CenterCoordinate(GetSystemMetrics(SM_CXSCREEN), rect.right - rect.left);
  int y = CenterCoordinate(GetSystemMetrics(SM_CYSCREEN), rect.bottom - rect.top);
  SetWindowPos(window, nullptr, x, y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}
