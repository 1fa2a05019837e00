// How soon the launcher ends once its setup has: a whole unattended run of
// the stand-in launcher whose silent engine is held before its last export;
// with two programs beside it that wait on the engine's process handle, one
// that only waits and one that then removes a copy of the expanded tree (the
// launcher's last work), the engine is let go, and the time from its end to
// each one's exit is taken in the same round.
#include <windows.h>

#include <string>
#include <vector>

#include "bench/support/bench_measure.h"
#include "tests/support/process_tools.h"
#include "tests/support/standin_environment.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kRounds = 7;
constexpr DWORD kStepTimeoutMs = 60000;

bool WaitForFile(const std::string& path, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!test_support::FileExists(path)) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(1);
  }
  return true;
}

struct RoundTimes {
  double launcher;  // ms from the engine's end to the launcher's exit
  double waiter;    // ms from the engine's end to the waiter's exit
  double remover;   // ms from the engine's end to the exit of the waiter that removes
  bool ok;
};

// The expanded tree's files and folders copied, for the remover.
bool CopyTree(const std::string& from, const std::string& to) {
  if (!CreateDirectoryA(to.c_str(), nullptr)) return false;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool copied = true;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const std::string source = from + "\\" + name, target = to + "\\" + name;
    copied = copied && ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                            ? CopyTree(source, target)
                            : CopyFileA(source.c_str(), target.c_str(), TRUE) != FALSE);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return copied;
}

RoundTimes OneRound(const std::string& launcherPath, const std::string& waiterPath) {
  RoundTimes times = {0, 0, 0, false};
  test_support::StandinEnvironment environment;
  const std::string hold = environment.WorkFile("release");
  const std::string ready = environment.WorkFile("waiter.ready");
  const std::string removerReady = environment.WorkFile("remover.ready");
  const std::string copy = environment.WorkFile("tree");
  environment.SetVariable("MIRVO_ENGINE_HOLD", hold.c_str());
  test_support::ChildProcess launcher;
  if (!launcher.Start("\"" + launcherPath + "\" /S -- -s")) return times;
  if (!environment.WaitForLogLine("engine: finish options", kStepTimeoutMs)) return times;
  HWND window = FindWindowA("InstallShield_Win", "Velandrisca 1.4 Setup");
  DWORD engineId = 0;
  if (window == nullptr || GetWindowThreadProcessId(window, &engineId) == 0) return times;
  HANDLE engine = OpenProcess(SYNCHRONIZE, FALSE, engineId);
  if (engine == nullptr) return times;
  test_support::ChildProcess waiter, remover;
  if (!CopyTree("C:\\~mirvo.tmp", copy) ||
      !waiter.Start("\"" + waiterPath + "\" " + std::to_string(engineId) + " " + ready) ||
      !remover.Start("\"" + waiterPath + "\" " + std::to_string(engineId) + " " + removerReady +
                     " " + copy) ||
      !WaitForFile(ready, kStepTimeoutMs) || !WaitForFile(removerReady, kStepTimeoutMs) ||
      !test_support::WriteFileBytes(hold, "")) {
    CloseHandle(engine);
    return times;
  }
  const bool engineEnded = WaitForSingleObject(engine, kStepTimeoutMs) == WAIT_OBJECT_0;
  const double ended = bench::Now();
  CloseHandle(engine);
  // Whichever ends first is taken first.
  HANDLE all[3] = {launcher.Handle(), waiter.Handle(), remover.Handle()};
  double exits[3] = {0, 0, 0};
  bool seen[3] = {false, false, false};
  for (int taken = 0; engineEnded && taken < 3; ++taken) {
    HANDLE left[3];
    int index[3], count = 0;
    for (int i = 0; i < 3; ++i)
      if (!seen[i]) {
        left[count] = all[i];
        index[count++] = i;
      }
    const DWORD wait = WaitForMultipleObjects(count, left, FALSE, kStepTimeoutMs);
    if (wait >= WAIT_OBJECT_0 + static_cast<DWORD>(count)) return times;
    const int which = index[wait - WAIT_OBJECT_0];
    exits[which] = bench::Now();
    seen[which] = true;
  }
  DWORD code = 0xdeadbeef;
  launcher.Wait(0, &code);
  times.launcher = (exits[0] - ended) * 1000;
  times.waiter = (exits[1] - ended) * 1000;
  times.remover = (exits[2] - ended) * 1000;
  times.ok = engineEnded && seen[0] && seen[1] && seen[2] && code == 0;
  if (code != 0) bench::Note("setup end: the launcher ended with %lu", code);
  return times;
}

}  // namespace

int main() {
  const std::string launcher = test_support::BuildPath(test_support::kStandinLauncher);
  const std::string waiter = test_support::ModuleFolder() + "\\handle_waiter.exe";
  OneRound(launcher, waiter);  // warm: the first start of each program loads what it needs
  std::vector<double> figure, anchor, removing;
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    const RoundTimes times = OneRound(launcher, waiter);
    if (!times.ok) {
      ++failed;
      continue;
    }
    figure.push_back(times.launcher);
    anchor.push_back(times.waiter);
    removing.push_back(times.remover);
  }
  if (failed != 0) bench::Note("setup end: %d of %d rounds failed", failed, kRounds);
  if (figure.empty()) return 1;
  bench::Measure m;
  m.measure = "engine's end to the launcher's exit (tree removal included)";
  m.goal = "<= 1.2x, never the 20 s window wait";
  m.unit = "ms";
  m.anchor = "a program that only waits on the engine's process handle";
  m.atLeast = false;
  m.limit = 1.2;
  bench::Report(m, figure, anchor);
  m.measure = "engine's end to the launcher's exit, against the same removal";
  m.goal = "<= 1.2x";
  m.anchor = "a program that waits on the engine's handle, then removes a copy of the tree";
  bench::Report(m, figure, removing);
  return 0;
}
