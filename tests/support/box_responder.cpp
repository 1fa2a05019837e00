#include "tests/support/box_responder.h"

#include "tests/support/dialog_answerer.h"

namespace test_support {

BoxResponder::BoxResponder(const char* caption, int buttonId)
    : caption_(caption), buttonId_(buttonId), thread_(Run, this) {
  looking_.Wait(15000);
}

BoxResponder::~BoxResponder() { Stop(); }

void BoxResponder::Stop() {
  InterlockedExchange(&stop_, 1);
  // An ended thread is waited for at once, so Stop may come twice.
  thread_.Wait(INFINITE);
}

DWORD WINAPI BoxResponder::Run(void* param) {
  auto* self = static_cast<BoxResponder*>(param);
  HWND answered = nullptr;
  while (InterlockedCompareExchange(&self->stop_, 0, 0) == 0) {
    HWND box = FindWindowA("#32770", self->caption_.c_str());
    self->looking_.Set();
    // A box that was answered may still be closing; a new box is a new window.
    if (box == nullptr || box == answered || !IsWindowVisible(box)) {
      Sleep(1);
      continue;
    }
    std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    bool known = false;
    for (const std::string& t : self->texts_) known = known || t == text;
    if (!known) self->texts_.push_back(text);
    ClickButton(box, self->buttonId_);
    answered = box;
    ++self->answered_;
  }
  return 0;
}

}  // namespace test_support
