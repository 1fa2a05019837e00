#include "tests/support/dialog_answerer.h"

#include "tests/support/waiting.h"

namespace test_support {
namespace {

using InternalGetWindowTextFn = int(WINAPI*)(HWND, LPWSTR, int);

struct ChildScan {
  DialogSeen* seen;
  IconLookup icon;
};

struct CaptionScan {
  const char* caption;
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM param) {
  auto* scan = reinterpret_cast<CaptionScan*>(param);
  char cls[16] = {};
  GetClassNameA(window, cls, sizeof cls);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(window) &&
      (scan->processId == 0 || process == scan->processId) &&
      WindowText(window) == scan->caption) {
    scan->found.push_back(window);
  }
  return TRUE;
}

UINT IconOf(HWND staticIcon) {
  // A message box shows its icon as an SS_ICON static; compare the handle with
  // the shared system icons.
  // With a time-out: the box's thread may be busy or blocked, and a plain
  // send would then stall the test.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(staticIcon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 2000,
                           &answer))
    return 0;
  HICON icon = reinterpret_cast<HICON>(answer);
  if (icon == nullptr) return 0;
  const UINT ids[] = {0x7F01 /*IDI_HAND*/, 0x7F02 /*IDI_QUESTION*/, 0x7F03 /*IDI_EXCLAMATION*/,
                      0x7F04 /*IDI_ASTERISK*/};
  for (UINT id : ids) {
    if (LoadIconA(nullptr, MAKEINTRESOURCEA(id)) == icon) return id;
  }
  return 0;
}

BOOL CALLBACK ScanChild(HWND child, LPARAM param) {
  auto* scan = reinterpret_cast<ChildScan*>(param);
  if (!IsWindowVisible(child)) return TRUE;
  char cls[64] = {};
  GetClassNameA(child, cls, sizeof cls);
  int id = GetDlgCtrlID(child);
  LONG style = GetWindowLongA(child, GWL_STYLE);
  if (lstrcmpiA(cls, "Button") == 0) {
    LONG kind = style & 0x0F;
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
      scan->seen->buttons.push_back({id, WindowText(child), kind == BS_DEFPUSHBUTTON});
    }
  } else if (lstrcmpiA(cls, "Static") == 0) {
    if ((style & SS_TYPEMASK) == SS_ICON) {
      if (scan->seen->iconId == 0 && scan->icon == IconLookup::kAskTheControl)
        scan->seen->iconId = IconOf(child);
    } else if ((style & SS_TYPEMASK) != SS_BITMAP) {
      std::string text = WindowText(child);
      if (id == 0xFFFF && scan->seen->text.empty()) scan->seen->text = text;
      if (!text.empty()) scan->seen->statics.push_back(text);
    }
  }
  return TRUE;
}

}  // namespace

const DialogButton* DialogSeen::DefaultButton() const {
  for (const auto& b : buttons)
    if (b.isDefault) return &b;
  return nullptr;
}

bool DialogSeen::HasButton(int id) const {
  for (const auto& b : buttons)
    if (b.id == id) return true;
  return false;
}

std::string WindowText(HWND window) {
  static auto internalGet = reinterpret_cast<InternalGetWindowTextFn>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "InternalGetWindowText"));
  WCHAR wide[2048] = {};
  if (internalGet == nullptr || internalGet(window, wide, 2048) <= 0) return {};
  char narrow[4096] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
  return narrow;
}

std::vector<HWND> DialogsWithCaption(const char* caption, DWORD processId) {
  CaptionScan scan{caption, processId, {}};
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&scan));
  return scan.found;
}

DialogSeen DescribeDialog(HWND window, IconLookup icon) {
  DialogSeen seen;
  seen.found = true;
  seen.window = window;
  seen.owner = GetWindow(window, GW_OWNER);
  GetWindowRect(window, &seen.rect);
  ChildScan scan{&seen, icon};
  EnumChildWindows(window, ScanChild, reinterpret_cast<LPARAM>(&scan));
  return seen;
}

DialogSeen WaitForDialog(const char* caption, DWORD timeoutMs, DWORD processId, IconLookup icon) {
  DialogSeen seen;
  WaitUntil(
      [&] {
        for (HWND window : DialogsWithCaption(caption, processId)) {
          // Described without the icon until its controls are there: asking
          // the icon control costs a message each time.
          DialogSeen now = DescribeDialog(window, IconLookup::kNone);
          if (now.buttons.empty() && now.statics.empty()) continue;
          seen = icon == IconLookup::kNone ? now : DescribeDialog(window, icon);
          return true;
        }
        return false;
      },
      timeoutMs, 20);
  return seen;
}

void ClickButton(HWND dialog, int buttonId) {
  HWND button = GetDlgItem(dialog, buttonId);
  if (button != nullptr) {
    PostMessageA(button, BM_CLICK, 0, 0);
  } else {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0);
  }
}

bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindow(window); }, timeoutMs, 20);
}

DialogAnswerer::DialogAnswerer(const char* caption, int buttonId, DWORD timeoutMs)
    : caption_(caption), buttonId_(buttonId), timeoutMs_(timeoutMs) {
  thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

DialogAnswerer::~DialogAnswerer() { Result(); }

const DialogSeen& DialogAnswerer::Result() {
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  return seen_;
}

DWORD WINAPI DialogAnswerer::Run(void* param) {
  auto* self = static_cast<DialogAnswerer*>(param);
  self->seen_ = WaitForDialog(self->caption_.c_str(), self->timeoutMs_);
  if (self->seen_.found && self->buttonId_ != 0) ClickButton(self->seen_.window, self->buttonId_);
  return 0;
}

}  // namespace test_support
