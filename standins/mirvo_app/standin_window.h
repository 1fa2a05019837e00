#pragma once
// What the application's window stand-ins share: a top-level window of the
// class the setup looks for, whose end ends the program.
#include <windows.h>

// Closes the program's windows after this long, so that a stand-in started by
// a test that failed half-way does not stay behind.
constexpr UINT kStandinLifetimeMs = 5 * 60 * 1000;

// The messages every stand-in window handles alike (its lifetime's end, its
// destruction); the others go to DefWindowProc.
LRESULT StandinWindowDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct StandinPlace {
  int left, top, width, height;
};

// Registers the class and creates its window, to be destroyed after
// kStandinLifetimeMs. Null when either fails.
HWND CreateStandinWindow(const WNDCLASSA& windowClass, const char* title, DWORD style,
                         const StandinPlace& place);

// Runs the program's messages until its window is destroyed; the exit code.
int RunStandinMessages();
