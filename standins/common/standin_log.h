#pragma once
// The stand-ins' record of what happened to them: one line per event,
// appended to the file that MIRVO_STANDIN_LOG names (nothing without it).
// The setup's stand-ins and the application's stand-ins write to the same
// file; a named lock keeps their lines whole.
#include <windows.h>

constexpr const char kStandinLogVariable[] = "MIRVO_STANDIN_LOG";

// The application's stand-ins:
//   <program>\t<event>\t<process id>\t<detail>\r\n
// cut at 2045 characters before the line end.
void AppendStandinLog(const char* program, const char* event, const char* detail);

// The setup's stand-ins ("engine: started", "setup: engine started", ...):
// printf-style, cut at 1023 characters before the line end.
void LogLine(const char* format, ...);
