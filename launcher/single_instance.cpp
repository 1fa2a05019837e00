#include "launcher/single_instance.h"

namespace {

struct Probe {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT expected;
  HWND answered;
};

BOOL CALLBACK AskWindow(HWND window, LPARAM context) {
  auto* probe = reinterpret_cast<Probe*>(context);
  if (SendMessageA(window, probe->message, probe->wParam, probe->lParam) != probe->expected) {
    return TRUE;
  }
  probe->answered = window;
  return FALSE;
}

}  // namespace

HWND FindAnsweringWindow(UINT message, WPARAM wParam, LPARAM lParam, LRESULT expected) {
  // Most windows answer an unknown message with 0, so 0 proves nothing.
  if (message == 0 || expected == 0) return nullptr;
  Probe probe = {message, wParam, lParam, expected, nullptr};
  EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&probe));
  return probe.answered;
}
