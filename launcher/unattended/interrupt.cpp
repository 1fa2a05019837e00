#include "launcher/unattended/interrupt.h"

#include <windows.h>

namespace {

bool AsksToEnd(UINT message) {
  return message == WM_QUIT || message == WM_CLOSE || message == WM_ENDSESSION;
}

}  // namespace

void OpenInterruptQueue() {
  MSG message;
  PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

bool InterruptRequested() {
  bool requested = false;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.hwnd == nullptr && AsksToEnd(message.message)) {
      requested = true;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return requested;
}
