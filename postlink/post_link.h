#pragma once
// The steps every MirvoDst.exe image goes through between the link and its
// copy to dist/ (and its signing there), on the file's bytes in memory.
#include <vector>

#include "postlink/image_bytes.h"
#include "postlink/step_result.h"

struct PostLinkResult {
  bool changed = false;    // the bytes differ from the linker's, CheckSum written again
  bool malformed = false;  // a step refused the file: it must not be shipped
  std::vector<StepResult> steps;
};

PostLinkResult PostLink(ImageBytes* bytes);
