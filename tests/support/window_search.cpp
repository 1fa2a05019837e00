#include "tests/support/window_search.h"

namespace test_support {
namespace {

struct WindowSearch {
  DWORD processId;
  WindowTest wanted;
  HWND found;
};

BOOL CALLBACK LookAtWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  if (ProcessOfWindow(window) != search->processId || !search->wanted(window)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

DWORD ProcessOfWindow(HWND window) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  return owner;
}

HWND TopLevelWindowOf(DWORD processId, WindowTest wanted) {
  WindowSearch search{processId, wanted, nullptr};
  EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace test_support
