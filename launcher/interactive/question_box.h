#pragma once
// The one way the interactive run asks: a box of the launcher's caption,
// with the question's text and its answer logged, from the files step and
// from the dialog's Cancel alike.
#include <windows.h>

#include "common/step_log.h"
#include "launcher/outcome/messages.h"

// The box's answer (IDOK, IDCANCEL, IDYES or IDNO); owner may be null.
int AskQuestionBox(HWND owner, const LauncherQuestion& question, const StepLog& log);
