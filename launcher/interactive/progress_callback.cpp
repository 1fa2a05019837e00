#include "launcher/interactive/progress_callback.h"

#include <commctrl.h>

#include "launcher/payload/carried_totals.h"
#include "launcher/interactive/message_pump.h"
#include "launcher/interactive/welcome_dialog.h"
#include "launcher/interactive/welcome_dialog_state.h"

// MulDiv takes int and answers -1 for a zero divisor: the totals must be
// nonzero and the counters, which never exceed them, must fit an int (the
// carried limits keep them there, launcher/payload/carried_totals.h).
static_assert(kDistributiveFileCount > 0 && kDistributiveByteCount > 0,
              "a distribution of no files or no bytes has no progress to show");

unsigned ProgressPosition(const ExpandProgress& progress) {
  // MulDiv rounds to nearest; the counters never exceed the totals, so it
  // cannot overflow and report -1.
  unsigned byFiles = static_cast<unsigned>(
      MulDiv(static_cast<int>(progress.filesDone), kProgressRange, kDistributiveFileCount));
  unsigned byBytes = static_cast<unsigned>(
      MulDiv(static_cast<int>(progress.bytesDone), kProgressRange, kDistributiveByteCount));
  return (byFiles + byBytes + 1u) / 2u;
}

BOOL ProgressCallback(void* context, ExpandProgress* progress) {
  auto* state = static_cast<WelcomeDialogState*>(context);
  SendDlgItemMessageA(state->window, kProgressBarId, PBM_SETPOS, ProgressPosition(*progress), 0);
  PumpDialogMessages(state->window, state->cancelled);
  return state->cancelled ? FALSE : TRUE;
}
