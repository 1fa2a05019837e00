#include "launcher/run/run_state.h"

namespace launcher {

RunState state;

}  // namespace launcher

void RunState::NoteError(LauncherError error) {
  const LauncherErrorRow& row = ErrorRow(error);
  // Why first: the error line, with the box's text, stays the last before
  // the exit line.
  if (row.why != nullptr) log.Write("expand", row.why);
  log.Write("error", row.text);
  if (errorReported) return;
  errorReported = true;
  firstError = error;
}

int RunState::ErrorCodeOr(int fallback) const {
  return errorReported ? ErrorRow(firstError).exitCode : fallback;
}
