#pragma once
// The temporary root folder X:\~mirvo.tmp on the chosen drive.
#include <stddef.h>

// Length of " :\~mirvo.tmp" without the terminator.
constexpr size_t kTempRootLength = 13;

// Writes the root for drive index 0 (A:) .. 25 (Z:) into out (14 bytes).
void FormatTempRoot(int drive, char (&out)[kTempRootLength + 1]);
