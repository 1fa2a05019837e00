// A program that imports comctl32 the ordinary way, as the launcher once did.
// Run beside a planted comctl32.dll it shows that the plant is live: the
// loader takes the file beside the program, and the file leaves its mark.
#include <windows.h>

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitCommonControls();
  return 0;
}
