#include "launcher/interactive/question_box.h"

int AskQuestionBox(HWND owner, const LauncherQuestion& question, const StepLog& log) {
  log.Write("question", question.text);
  const int answer = MessageBoxA(owner, question.text, kLauncherCaption, question.style);
  log.Write("question", answer == IDOK || answer == IDYES ? "answered yes" : "answered no");
  return answer;
}
