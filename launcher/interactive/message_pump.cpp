#include "launcher/interactive/message_pump.h"

void PumpDialogMessages(HWND dialog, const bool& stop) {
  MSG message;
  while (!stop && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}
