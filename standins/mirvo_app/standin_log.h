#pragma once
// The stand-ins' record of what happened to them: one line per event,
//   <program>\t<event>\t<process id>\t<detail>\r\n
// appended to the file that MIRVO_STANDIN_LOG names (nothing without it).
#include <windows.h>

constexpr const char kStandinLogVariable[] = "MIRVO_STANDIN_LOG";

void AppendStandinLog(const char* program, const char* event, const char* detail);

// Closes the program's windows after this long, so that a stand-in started by
// a test that failed half-way does not stay behind.
constexpr UINT kStandinLifetimeMs = 5 * 60 * 1000;
