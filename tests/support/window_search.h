#pragma once
// A top-level window of one process, picked by what the caller looks for (a
// box, a dialog by its caption, a window of a class). Windows are looked at,
// never sent to: a process under test may be blocked.
#include <windows.h>

namespace test_support {

// The process a window belongs to (0 when it is gone).
DWORD ProcessOfWindow(HWND window);

// Whether a window of the process is the one looked for.
using WindowTest = bool (*)(HWND window);

// The first top-level window of processId, in EnumWindows' order, that
// `wanted` holds for; null when there is none.
HWND TopLevelWindowOf(DWORD processId, WindowTest wanted);

}  // namespace test_support
