#pragma once
// What another running process holds in its environment, read from its
// memory (its process parameters' environment block): for checking what a
// program hands down to the programs it starts, while they run.
#include <windows.h>

#include <string>

namespace test_support {

enum class VariableRead {
  kFound,
  kAbsent,
  kUnreadable,  // the process cannot be opened or its memory read
};

// The variable `name` (letter case ignored, as Windows does) of the running
// process, in the ANSI code page.
VariableRead ReadProcessVariable(DWORD processId, const char* name, std::string* value);

}  // namespace test_support
