// demo_driver <MirvoDst.exe> <signal folder>
// Runs the launcher through a whole unattended setup (the engine's answers
// come from the environment the demo sets) and stops at five stages:
// welcome, progress, engine, finish and the started application, each with
// its window brought to the front. At each it writes <stage>.ready into the
// signal folder and waits for <stage>.go, which the demo script writes once
// it has its screenshot. Programs are suspended meanwhile so the picture shows
// the stage and not what came after. Prints a short report on stdout.
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

constexpr DWORD kStageTimeoutMs = 60000;
std::string signals;
DWORD pausedMs = 0;

void Say(const char* format, const char* text = "", long number = 0) {
  printf(format, text, number);
  printf("\n");
  fflush(stdout);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Touch(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// Suspends or resumes every thread of a process.
void SetProcessRunning(DWORD processId, bool running) {
  if (processId == 0) return;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    if (running)
      ResumeThread(thread);
    else
      SuspendThread(thread);
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
}

// Brings the window to the front as a user does, with a click on its
// caption (a program in the background may not take the foreground for
// another), and waits until its thread has drawn it active (a sent message
// returns once the thread has handled the ones before it), so the picture
// shows the caption as the user sees it.
bool Activate(HWND window) {
  if (window == nullptr) return false;
  RECT frame;
  GetWindowRect(window, &frame);
  const int width = GetSystemMetrics(SM_CXSCREEN) - 1, height = GetSystemMetrics(SM_CYSCREEN) - 1;
  INPUT click[3] = {};
  for (INPUT& input : click) {
    input.type = INPUT_MOUSE;
    input.mi.dx = (frame.left + 40) * 65535 / width;
    input.mi.dy = (frame.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2) * 65535 / height;
  }
  click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  click[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SendInput(3, click, sizeof click[0]);
  for (DWORD start = GetTickCount(); GetForegroundWindow() != window && GetTickCount() - start < 2000;)
    Sleep(10);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ||
      info.hwndActive != window)
    return false;
  // A window that became active while its program was in the background
  // (the launcher, started by this driver) is drawn by Wine with the caption
  // of an inactive one, and a click on it changes nothing: it is active
  // already. Its frame is drawn again as what it is.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(window, WM_NCACTIVATE, TRUE, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
  return GetForegroundWindow() == window;
}

// Hands the screen to the demo script for one screenshot, the stage's window
// active.
void Stage(const char* name, HWND shown, DWORD pausedProcess) {
  if (shown != nullptr && !Activate(shown)) Say("stage %s: its window is not in front", name);
  SetProcessRunning(pausedProcess, false);
  DWORD start = GetTickCount();
  Touch(signals + "\\" + name + ".ready");
  std::string go = signals + "\\" + name + ".go";
  while (!Exists(go) && GetTickCount() - start < kStageTimeoutMs) Sleep(20);
  pausedMs += GetTickCount() - start;
  SetProcessRunning(pausedProcess, true);
}

void Missed(const char* name) {
  Touch(signals + "\\" + name + ".missed");
  Say("stage %s: missed", name);
}

template <typename Found>
HWND WaitFor(Found find, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = find();
    if (window != nullptr) return window;
    if (GetTickCount() - start > timeoutMs) return nullptr;
    Sleep(10);
  }
}

// The temporary root the launcher expanded into, "" when none exists.
std::string FindTemporaryRoot() {
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string root = std::string(1, drive) + ":\\~mirvo.tmp";
    if (Exists(root)) return root;
  }
  return "";
}

void CountFiles(const std::string& folder, long* files, long long* bytes) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (strcmp(found.cFileName, ".") == 0 || strcmp(found.cFileName, "..") == 0) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CountFiles(folder + "\\" + found.cFileName, files, bytes);
    } else {
      ++*files;
      *bytes += found.nFileSizeLow;
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// The engine's page that has a control of this id (1000 the ready page's
// folder, 1001 the finish page's "Start Velandrisca").
HWND EnginePage(int controlId) {
  for (HWND page = FindWindowA("#32770", "Velandrisca 1.4 Setup"); page != nullptr;
       page = FindWindowExA(nullptr, page, "#32770", "Velandrisca 1.4 Setup"))
    if (GetDlgItem(page, controlId) != nullptr && IsWindowVisible(page)) return page;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: demo_driver <MirvoDst.exe> <signal folder>\n");
    return 2;
  }
  signals = argv[2];
  DWORD begin = GetTickCount();

  std::string commandLine = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION launcher{};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &launcher)) {
    Say("cannot start %s", argv[1]);
    return 1;
  }
  CloseHandle(launcher.hThread);

  // 1. The welcome dialog, then its Next button.
  HWND welcome = WaitFor([] { return FindWindowA("#32770", "Install Velandrisca 1.4"); }, 30000);
  if (welcome == nullptr) {
    Missed("welcome");
    return 1;
  }
  Sleep(500);
  RECT rect;
  GetWindowRect(welcome, &rect);
  printf("welcome dialog: %ldx%ld at %ld,%ld\n", rect.right - rect.left, rect.bottom - rect.top,
         rect.left, rect.top);
  Stage("welcome", welcome, 0);
  HWND progressBar = FindWindowExA(welcome, nullptr, PROGRESS_CLASSA, nullptr);
  PostMessageA(GetDlgItem(welcome, IDOK), BM_CLICK, 0, 0);

  // 2. The progress bar part-way (a third of the bytes is the end of disk1);
  // the launcher answers between two files.
  DWORD_PTR position = 0;
  bool seen = false;
  while (IsWindow(welcome)) {
    if (SendMessageTimeoutA(progressBar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 200, &position) &&
        position >= 3000 && position < 10000) {
      seen = true;
      break;
    }
    Sleep(1);
  }
  if (seen) {
    printf("progress bar at %lu of 10000\n", static_cast<unsigned long>(position));
    Stage("progress", welcome, launcher.dwProcessId);
  } else {
    Missed("progress");
  }

  // 3. The engine's window with its first page, the one that names the folder.
  HWND engine = WaitFor([] { return FindWindowA("InstallShield_Win", "Velandrisca 1.4 Setup"); },
                        30000);
  HWND ready = WaitFor([] { return EnginePage(1000); }, 30000);
  if (engine == nullptr || ready == nullptr) {
    Missed("engine");
    return 1;
  }
  Sleep(100);
  if (!Activate(ready)) Say("stage engine: its window is not in front");
  DWORD engineId = 0;
  GetWindowThreadProcessId(engine, &engineId);
  SetProcessRunning(engineId, false);
  std::string root = FindTemporaryRoot();
  long files = 0;
  long long bytes = 0;
  if (!root.empty()) CountFiles(root, &files, &bytes);
  printf("drive chosen: %c:\n", root.empty() ? '?' : root[0]);
  printf("expanded into %s: %ld files, %lld bytes\n", root.c_str(), files, bytes);
  Stage("engine", nullptr, 0);
  SetProcessRunning(engineId, true);

  // 4. The finish page with its choices set; the engine holds it until told.
  HWND finish = WaitFor([] { return EnginePage(1001); }, 60000);
  if (finish == nullptr) {
    Missed("finish");
  } else {
    Sleep(300);
    printf("finish page: Start Velandrisca %s, View Readme %s\n",
           SendDlgItemMessageA(finish, 1001, BM_GETCHECK, 0, 0) ? "checked" : "not checked",
           SendDlgItemMessageA(finish, 1002, BM_GETCHECK, 0, 0) ? "checked" : "not checked");
    Stage("finish", finish, 0);
  }
  char hold[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("MIRVO_ENGINE_HOLD", hold, sizeof hold);
  if (n != 0 && n < sizeof hold) Touch(hold);

  // 5. The launcher ends once the engine has; the temporary tree goes with it.
  DWORD code = 0xdeadbeef;
  if (WaitForSingleObject(launcher.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(launcher.hProcess, &code);
  CloseHandle(launcher.hProcess);
  printf("launcher exit code: %lu\n", code);
  printf("temporary files removed: %s\n",
         !root.empty() && !Exists(root) ? "yes" : (root.empty() ? "unknown" : "NO"));
  // 6. What the last export started: the application, in front.
  HWND application = WaitFor([] { return FindWindowA("MirvoMasterWindow", nullptr); }, 15000);
  if (application == nullptr) {
    Missed("started");
  } else {
    Stage("started", application, 0);
  }

  DWORD total = GetTickCount() - begin;
  printf("whole setup run: %.1f s, of which %.1f s paused for screenshots\n", total / 1000.0,
         pausedMs / 1000.0);
  return code == 0 && !root.empty() && !Exists(root) ? 0 : 1;
}
