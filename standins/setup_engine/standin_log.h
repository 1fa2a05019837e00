#pragma once
// One line per event ("engine: started", "setup: engine started", ...)
// appended to the file that MIRVO_STANDIN_LOG names; nothing without it.
#include <windows.h>

// printf-style; a line is cut at 1023 characters.
void LogLine(const char* format, ...);
