#pragma once
// Finds a dialog or message box by its caption from another thread (or from a
// second process of the same Wine prefix), reads what it shows and answers it.
#include <windows.h>

#include <string>
#include <vector>

namespace test_support {

struct DialogButton {
  int id;
  std::string text;
  bool isDefault;  // BS_DEFPUSHBUTTON (Wine does not report DM_GETDEFID)
};

struct DialogSeen {
  bool found = false;
  HWND window = nullptr;
  HWND owner = nullptr;
  std::string text;  // the message box text (static control 65535), if any
  std::vector<std::string> statics;  // every visible static text, in Z order
  std::vector<DialogButton> buttons;  // visible buttons
  RECT rect{};
  UINT iconId = 0;  // which standard icon the box shows: IDI_* or 0
  const DialogButton* DefaultButton() const;
  bool HasButton(int id) const;
};

// Text of a window without sending it a message, so it works while the
// window's thread is blocked (InternalGetWindowText reads the server's copy).
std::string WindowText(HWND window);

// Every visible top-level dialog ("#32770") with exactly this caption, of
// the process processId, or of any process when it is 0; top of the Z order
// first.
std::vector<HWND> DialogsWithCaption(const char* caption, DWORD processId = 0);

// How a message box's icon is read: by asking its icon control (a message to
// the box's thread, with a time-out of 2 s), or not at all, for a box whose
// thread may not take messages (another process's: the end-to-end support
// compares the pixels shown instead).
enum class IconLookup { kAskTheControl, kNone };

// The dialog as it is now: owner, place, visible push buttons and text
// controls. Sends it nothing but, with kAskTheControl, STM_GETICON.
DialogSeen DescribeDialog(HWND window, IconLookup icon = IconLookup::kAskTheControl);

// Waits up to timeoutMs for a visible dialog with exactly this caption (of
// processId, unless it is 0) that shows its controls (a push button or a
// text: a box just shown may not have drawn them yet), and describes it.
// found is false when none came in time.
DialogSeen WaitForDialog(const char* caption, DWORD timeoutMs = 15000, DWORD processId = 0,
                         IconLookup icon = IconLookup::kAskTheControl);

// Clicks a button of a dialog without waiting for its thread.
void ClickButton(HWND dialog, int buttonId);

// Waits until the window no longer exists.
bool WaitForWindowGone(HWND window, DWORD timeoutMs = 15000);

// Runs on its own thread: waits for the dialog with this caption, records it,
// and clicks buttonId (0 = leave it open). Join with Result().
class DialogAnswerer {
 public:
  DialogAnswerer(const char* caption, int buttonId, DWORD timeoutMs = 15000);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // Waits for the thread and returns what it saw.
  const DialogSeen& Result();

 private:
  static DWORD WINAPI Run(void* self);
  std::string caption_;
  int buttonId_;
  DWORD timeoutMs_;
  DialogSeen seen_;
  HANDLE thread_ = nullptr;
};

}  // namespace test_support
