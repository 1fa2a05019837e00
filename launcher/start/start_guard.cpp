#include "launcher/start/start_guard.h"

#include "launcher/resource_ids.h"
#include "launcher/start/system_library.h"
#include "launcher/start/single_instance.h"

namespace {

// No backslash: the 9x family has one flat namespace of object names and
// refuses a "Local\" prefix. On the NT family a plain name lives in the
// namespace of the logon session, which is also as far as the window probe
// reaches (windows of the same desktop).
constexpr const char kStartGuardName[] = "MirvoDstStartGuard";

// Only a launcher's welcome dialog answers the probe: a window of the
// system's dialog class with its caption. Other windows are not asked, so
// neither their number nor their threads' speed holds up the start, and a
// window of another kind that answers like a launcher is not believed.
constexpr const char kDialogClass[] = "#32770";

// How often a waiting launcher looks for the other one's dialog.
constexpr DWORD kPollMs = 100;

// The running launcher brings its dialog to the front as it answers. From
// Windows 98 and 2000 on only the foreground process may hand the foreground
// on; a launcher just started by the user holds that right, so it passes it
// to whichever launcher answers. Looked up at run time: absent on Windows 95
// and NT 4, where any process may take the foreground.
void LetAnswerComeToTheFront() {
  typedef BOOL(WINAPI * AllowSetForegroundWindowFn)(DWORD);
  constexpr DWORD kAnyProcess = static_cast<DWORD>(-1);  // ASFW_ANY
  AllowSetForegroundWindowFn allow = nullptr;
  if (SystemLibrary::Loaded("user32.dll").Find("AllowSetForegroundWindow", allow)) {
    allow(kAnyProcess);
  }
}

bool AnotherLauncherAnswers(UINT probeMessage) {
  LetAnswerComeToTheFront();
  return FindAnsweringWindowOf(kDialogClass, MIRVO_WELCOME_CAPTION, probeMessage, 0, 0,
                               launcher::kLauncherAnswer) != nullptr;
}

}  // namespace

StartGuard::~StartGuard() {
  Release();
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool StartGuard::Open() {
  if (mutex_ == nullptr) mutex_ = CreateMutexA(nullptr, FALSE, kStartGuardName);
  return mutex_ != nullptr;
}

StartGuard::Turn StartGuard::Take(DWORD waitMs) {
  switch (WaitForSingleObject(mutex_, waitMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:  // its owner ended without releasing it (it crashed)
      owned_ = true;
      return Turn::kOurs;
    case WAIT_TIMEOUT:
      return Turn::kHeld;
    default:
      return Turn::kFailed;
  }
}

bool StartGuard::WaitForTurn(UINT probeMessage) {
  if (owned_) return true;
  // Without a guard (the name taken by an object of another kind or of
  // another user) the probe alone decides, as it did before there was one.
  if (!Open()) return !AnotherLauncherAnswers(probeMessage);
  Turn turn = Take(0);
  while (turn == Turn::kHeld) {
    // The other launcher is starting or shows its dialog. Once the dialog is
    // up it answers and comes to the front, and this one has nothing to do.
    if (AnotherLauncherAnswers(probeMessage)) return false;
    turn = Take(kPollMs);
  }
  if (turn == Turn::kFailed) return !AnotherLauncherAnswers(probeMessage);
  // Our turn. A launcher without the guard may still show a dialog; it
  // answers the probe like any other.
  if (AnotherLauncherAnswers(probeMessage)) {
    Release();
    return false;
  }
  return true;
}

bool StartGuard::TryTake(UINT probeMessage) {
  if (owned_) return true;
  if (!Open()) return !AnotherLauncherAnswers(probeMessage);
  Turn turn = Take(0);
  if (turn == Turn::kFailed) return !AnotherLauncherAnswers(probeMessage);
  return turn == Turn::kOurs;
}

void StartGuard::Release() {
  if (!owned_) return;
  ReleaseMutex(mutex_);
  owned_ = false;
}
