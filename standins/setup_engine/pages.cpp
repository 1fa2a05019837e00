#include "standins/setup_engine/pages.h"

#include "standins/setup_engine/page_ids.h"

namespace {

constexpr UINT_PTR kAnswerTimer = 1;
constexpr UINT kAnswerPollMs = 300;  // long enough for the page to be seen
constexpr int kStartApplication = 1;
constexpr int kViewReadme = 2;

struct PageState {
  const EngineSettings* settings;
  const char* folder;  // ready page only
  int options;         // finish page: the choices at Finish
};

PageState* StateOf(HWND page) {
  return reinterpret_cast<PageState*>(GetWindowLongPtrA(page, DWLP_USER));
}

void BeginPage(HWND page, LPARAM init) {
  SetWindowLongPtrA(page, DWLP_USER, init);
  if (StateOf(page)->settings->unattended) SetTimer(page, kAnswerTimer, kAnswerPollMs, nullptr);
}

// Unattended: the default button once the hold (finish page only) is over.
void AnswerWhenDue(HWND page, bool waitForHold) {
  if (waitForHold && !HoldReleased(*StateOf(page)->settings)) return;
  KillTimer(page, kAnswerTimer);
  PostMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

INT_PTR CALLBACK ReadyProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      BeginPage(page, lParam);
      SetDlgItemTextA(page, IDC_FOLDER, StateOf(page)->folder);
      return TRUE;
    case WM_TIMER:
      if (wParam == kAnswerTimer) AnswerWhenDue(page, false);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(page, LOWORD(wParam));
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK FinishProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      BeginPage(page, lParam);
      const EngineSettings& settings = *StateOf(page)->settings;
      // Unattended the default is to start nothing; a person sees both offered.
      int options = settings.finishOptions >= 0 ? settings.finishOptions
                    : settings.unattended       ? 0
                                                : kStartApplication | kViewReadme;
      CheckDlgButton(page, IDC_START_APPLICATION, (options & kStartApplication) ? 1 : 0);
      CheckDlgButton(page, IDC_VIEW_README, (options & kViewReadme) ? 1 : 0);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kAnswerTimer) AnswerWhenDue(page, true);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        StateOf(page)->options =
            (IsDlgButtonChecked(page, IDC_START_APPLICATION) ? kStartApplication : 0) |
            (IsDlgButtonChecked(page, IDC_VIEW_README) ? kViewReadme : 0);
        EndDialog(page, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        // Closing the finish page finishes without starting anything.
        StateOf(page)->options = 0;
        EndDialog(page, IDCANCEL);
      }
      return TRUE;
  }
  return FALSE;
}

}  // namespace

bool ShowReadyPage(HWND owner, const EngineSettings& settings, const char* folder) {
  PageState state = {&settings, folder, 0};
  INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_READY_PAGE),
                                   owner, ReadyProcedure, reinterpret_cast<LPARAM>(&state));
  return answer == IDOK;
}

int ShowFinishPage(HWND owner, const EngineSettings& settings) {
  PageState state = {&settings, nullptr, 0};
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_FINISH_PAGE), owner,
                  FinishProcedure, reinterpret_cast<LPARAM>(&state));
  return state.options;
}
