#pragma once
// What the artwork tests read pixels through: a 32-bit picture, rows from
// the top, one DWORD (0x00RRGGBB) per pixel.
#include <windows.h>

inline BITMAPINFO TopDownRgbInfo(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}
