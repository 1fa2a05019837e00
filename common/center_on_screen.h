#pragma once
// Dialog placement shared by the launcher's welcome dialog and the
// extension's update dialog.
#include <windows.h>

// Left (or top) edge that centres a window of `size` on a screen of
// `screenSize`: truncating division, clamped to 0, and pulled back so the
// window ends at the screen's edge. A window exactly one unit larger than the
// screen thus gets -1: the pull-back runs after the clamp.
int CenterCoordinate(int screenSize, int size);

// Moves the window to the centre of the primary screen without resizing,
// activating, redrawing it or changing its Z order.
void CenterOnScreen(HWND window);
