#pragma once
// What one step after the link did to an image, and the line that says so.
#include <string>

enum class StepOutcome {
  kChanged,     // the step changed the bytes
  kLeftAsItIs,  // nothing to do, or nothing it may do: the bytes are as they were
  kMalformed,   // the file is no image a step may touch: the build fails
};

struct StepResult {
  StepOutcome outcome;
  std::string said;  // one line, without the file's name
};
