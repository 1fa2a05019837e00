#include "launcher/start/single_instance.h"

#include "launcher/start/system_library.h"

namespace {

// How long one window may take to answer. A window whose thread has stopped
// reading its messages would otherwise hold the probe, and with it the start
// of the launcher, for ever; SMTO_ABORTIFHUNG gives up at once on a window
// the system already counts as hung (about 5 s without reading messages).
constexpr UINT kAnswerTimeoutMs = 2000;

// No SMTO_BLOCK: while it waits, this thread still takes the messages other
// threads send to it, so two programs probing each other cannot deadlock.
// The launcher probes before it has a window of its own, so nothing of its
// own is re-entered meanwhile.
constexpr UINT kAnswerFlags = SMTO_NORMAL | SMTO_ABORTIFHUNG;

// Threads whose window did not answer. Their other windows (every GUI thread
// has at least a hidden input-method window as well) would only cost the
// time-out again. Beyond the last slot they are simply asked.
constexpr int kSilentThreadSlots = 16;

// A class name or caption as long as the probe reads, with its end.
constexpr int kNameChars = 64;

typedef int(WINAPI* InternalGetWindowTextFn)(HWND, LPWSTR, int);

// Compared here: lstrcmpW is only a stub on the 9x family.
bool SameWideText(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// Which windows the probe asks: all, or those of one class and caption.
struct Candidates {
  const char* className;  // null: every window
  const char* caption;
  // The caption as the NT family's InternalGetWindowText gives it, and that
  // call (null on the 9x family, which does not have it).
  WCHAR wideCaption[kNameChars];
  InternalGetWindowTextFn internalGetWindowText;

  bool Prepare(const char* wantedClass, const char* wantedCaption) {
    className = wantedClass;
    caption = wantedCaption;
    internalGetWindowText = nullptr;
    if (lstrlenA(wantedClass) >= kNameChars || lstrlenA(wantedCaption) >= kNameChars) return false;
    if (MultiByteToWideChar(CP_ACP, 0, wantedCaption, -1, wideCaption, kNameChars) == 0)
      return false;
    SystemLibrary::Loaded("user32.dll").Find("InternalGetWindowText", internalGetWindowText);
    return true;
  }

  // Class and caption read without a message to the window: GetClassNameA
  // asks the system, and so does InternalGetWindowText. GetWindowTextA would
  // send WM_GETTEXT to a window of this process and wait for its thread; on
  // the 9x family, where it is the only way, the probe runs before the
  // launcher has a window, so every window it reads belongs to another
  // process, whose caption the system gives without asking it.
  bool Include(HWND window) const {
    if (className == nullptr) return true;
    char name[kNameChars] = "";
    if (GetClassNameA(window, name, kNameChars) == 0 || lstrcmpiA(name, className) != 0)
      return false;
    if (internalGetWindowText != nullptr) {
      WCHAR text[kNameChars] = L"";
      internalGetWindowText(window, text, kNameChars);
      return SameWideText(text, wideCaption);
    }
    char text[kNameChars] = "";
    GetWindowTextA(window, text, kNameChars);
    return lstrcmpA(text, caption) == 0;
  }
};

struct Probe {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT expected;
  const Candidates* candidates;
  HWND answered;
  DWORD silentThreads[kSilentThreadSlots];
  int silentCount;

  bool IsSilent(DWORD thread) const {
    for (int i = 0; i < silentCount; ++i)
      if (silentThreads[i] == thread) return true;
    return false;
  }
  void MarkSilent(DWORD thread) {
    if (silentCount < kSilentThreadSlots) silentThreads[silentCount++] = thread;
  }
};

BOOL CALLBACK AskWindow(HWND window, LPARAM context) {
  auto* probe = reinterpret_cast<Probe*>(context);
  if (!probe->candidates->Include(window)) return TRUE;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (probe->IsSilent(thread)) return TRUE;
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutA(window, probe->message, probe->wParam, probe->lParam, kAnswerFlags,
                          kAnswerTimeoutMs, &answer) == 0) {
    // Hung or too slow: no answer. A late reply is dropped by the system.
    probe->MarkSilent(thread);
    return TRUE;
  }
  if (static_cast<LRESULT>(answer) != probe->expected) return TRUE;
  probe->answered = window;
  return FALSE;
}

HWND Ask(const Candidates& candidates, UINT message, WPARAM wParam, LPARAM lParam,
         LRESULT expected) {
  // Most windows answer an unknown message with 0, so 0 proves nothing.
  if (message == 0 || expected == 0) return nullptr;
  Probe probe = {message, wParam, lParam, expected, &candidates, nullptr, {}, 0};
  EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&probe));
  return probe.answered;
}

}  // namespace

HWND FindAnsweringWindow(UINT message, WPARAM wParam, LPARAM lParam, LRESULT expected) {
  Candidates every{};
  return Ask(every, message, wParam, lParam, expected);
}

HWND FindAnsweringWindowOf(const char* className, const char* caption, UINT message,
                           WPARAM wParam, LPARAM lParam, LRESULT expected) {
  if (className == nullptr || caption == nullptr) return nullptr;
  if (message == 0 || expected == 0) return nullptr;
  Candidates only{};
  if (!only.Prepare(className, caption)) return nullptr;
  Probe probe = {message, wParam, lParam, expected, &only, nullptr, {}, 0};
  // The system lists the top-level windows of the class with that caption
  // (letter case aside) from its own records, so the rest of the desktop is
  // not even looked at one by one; Include then holds the caption exactly.
  for (HWND window = FindWindowExA(nullptr, nullptr, className, caption); window != nullptr;
       window = FindWindowExA(nullptr, window, className, caption)) {
    if (!AskWindow(window, reinterpret_cast<LPARAM>(&probe))) break;
  }
  return probe.answered;
}
