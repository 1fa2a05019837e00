#include "launcher/start/single_instance.h"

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

struct Probe {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT expected;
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

}  // namespace

HWND FindAnsweringWindow(UINT message, WPARAM wParam, LPARAM lParam, LRESULT expected) {
  // Most windows answer an unknown message with 0, so 0 proves nothing.
  if (message == 0 || expected == 0) return nullptr;
  Probe probe = {message, wParam, lParam, expected, nullptr, {}, 0};
  EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&probe));
  return probe.answered;
}
