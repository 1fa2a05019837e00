#pragma once
// The installation folder as the exports receive it from the setup script:
// copied into a 260-byte buffer with a trailing backslash, so that file names
// can be appended to it directly.
#include <windows.h>

constexpr size_t kFolderBufferSize = MAX_PATH;  // 260

// Copies folder into out[kFolderBufferSize], appending a backslash when the
// last character is not one. False (out then empty) when the result would not
// fit: a folder of up to 258 characters without, or 259 with, the backslash.
bool CopyInstallFolder(const char* folder, char (&out)[kFolderBufferSize]);
