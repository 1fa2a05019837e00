#include "extension/unattended_setup.h"

#include "common/bounded_text.h"
#include "common/setup_environment.h"
#include "common/step_log.h"
#include "extension/setup_extension.h"

namespace {

bool ReadVariable(const char* name, char* value, DWORD size) {
  const DWORD n = GetEnvironmentVariableA(name, value, size);
  return n != 0 && n < size;
}

const char* AnswerName(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
  }
}

}  // namespace

bool NobodyThere() {
  char value[4];
  return ReadVariable(kUnattendedVariable, value, sizeof value) && lstrcmpA(value, "1") == 0;
}

void LogDecision(const char* text) {
  char path[MAX_PATH];
  if (!ReadVariable(kLogVariable, path, sizeof path)) return;
  StepLog log;
  if (log.Open(path)) log.Write("extension", text);
}

int AskOrAnswer(HWND owner, const char* text, UINT style, int defaultAnswer) {
  if (!NobodyThere()) return MessageBoxA(owner, text, kExtensionCaption, style);
  char line[kLogLineSize];
  BoundedFormat(line, sizeof line, "%s (unattended: %s)", text, AnswerName(defaultAnswer));
  LogDecision(line);
  return defaultAnswer;
}
