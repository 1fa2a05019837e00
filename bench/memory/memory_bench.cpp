// The real launcher's private memory during a whole expansion against its
// value before Next, driven as the end-to-end tests drive it. Two sources,
// both sampled as fast as they answer from Next until the dialog is gone:
// GetProcessMemoryInfo (Wine 8 gives 0 as another process's PrivateUsage and
// RssAnon as its PagefileUsage), and the Linux kernel's count of the
// Wine process's anonymous resident pages (RssAnon in /proc/<pid>/status,
// read through Z:), which is what private bytes are on this platform. File
// pages of the mapped payload are shared, not private, and count in neither.
#include <windows.h>
#include <psapi.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/bench_measure.h"
#include "tests/system/end_to_end/launcher_run.h"

namespace {

constexpr int kRuns = 3;
constexpr double kBudgetKb = 256;

std::string ReadWhole(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(h);
  return text;
}

// The Linux process of the launcher: its command line names MirvoDst.exe and
// its environment this session's prefix (other sessions may run launchers).
int FindUnixProcess() {
  std::string prefix = std::string("WINEPREFIX=") + test_support::GetEnv("WINEPREFIX");
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int pid = 0;
  do {
    if (found.cFileName[0] < '1' || found.cFileName[0] > '9') continue;
    std::string dir = std::string("Z:\\proc\\") + found.cFileName;
    std::string command = ReadWhole(dir + "\\cmdline");
    if (command.find("MirvoDst.exe") == std::string::npos) continue;
    std::string environment = ReadWhole(dir + "\\environ");
    std::replace(environment.begin(), environment.end(), '\0', '\n');
    if ((environment + "\n").find(prefix + "\n") == std::string::npos) continue;
    pid = atoi(found.cFileName);
  } while (pid == 0 && FindNextFileA(search, &found));
  FindClose(search);
  return pid;
}

// A "Name:   123 kB" line of /proc/<pid>/status, in kB; -1 when absent.
double StatusKb(int pid, const char* name) {
  std::string text = ReadWhole("Z:\\proc\\" + std::to_string(pid) + "\\status");
  size_t at = text.find(std::string(name) + ":");
  return at == std::string::npos ? -1 : atof(text.c_str() + at + strlen(name) + 1);
}

PROCESS_MEMORY_COUNTERS_EX Counters(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof counters);
  return counters;
}

double PrivateKb(HANDLE process) { return Counters(process).PrivateUsage / 1024.0; }

struct Growth {
  double privateBefore = 0, privatePeak = 0, anonBefore = 0, anonPeak = 0;
  double pagefileBefore = 0, workingSetBefore = 0;
  int samples = 0;
};

// The launcher's process handle, closed on every way out.
class ProcessHandle {
 public:
  explicit ProcessHandle(HANDLE handle) : handle_(handle) {}
  ~ProcessHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool OneRun(Growth* g) {
  end_to_end::LauncherRun run;
  run.HoldEngine();
  if (!run.Start()) return false;
  test_support::DialogSeen welcome = run.WaitForWelcome();
  if (!welcome.found) return false;
  const ProcessHandle owner(
      OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, run.ProcessId()));
  const HANDLE process = owner.get();
  int pid = FindUnixProcess();
  if (process == nullptr || pid == 0) return false;
  Sleep(200);  // the dialog settled
  g->privateBefore = g->privatePeak = PrivateKb(process);
  g->anonBefore = g->anonPeak = StatusKb(pid, "RssAnon");
  PROCESS_MEMORY_COUNTERS_EX c = Counters(process);
  g->pagefileBefore = c.PagefileUsage / 1024.0;
  g->workingSetBefore = c.WorkingSetSize / 1024.0;

  test_support::ClickButton(welcome.window, IDOK);
  // Until the dialog is gone the expansion runs (or has just ended).
  while (IsWindow(welcome.window)) {
    g->privatePeak = std::max(g->privatePeak, PrivateKb(process));
    g->anonPeak = std::max(g->anonPeak, StatusKb(pid, "RssAnon"));
    ++g->samples;
  }
  // And once more with the setup started: what the expansion left behind.
  run.WaitForEngineWindow(60000);
  g->privatePeak = std::max(g->privatePeak, PrivateKb(process));
  g->anonPeak = std::max(g->anonPeak, StatusKb(pid, "RssAnon"));
  run.ReleaseEngine();
  return run.WaitForExit(60000);
}

// "a/b/c" of the per-run values, in kB.
std::string PerRun(const std::vector<double>& values) {
  std::string text;
  for (double v : values) {
    char one[32];
    snprintf(one, sizeof one, "%s%.0f", text.empty() ? "" : "/", v);
    text += one;
  }
  return text;
}

}  // namespace

int main() {
  std::vector<double> anonGrowth, privateGrowth;
  Growth last;
  for (int r = 0; r < kRuns; ++r) {
    Growth g;
    if (!OneRun(&g)) {
      bench::Note("memory: the launcher run failed");
      return 1;
    }
    anonGrowth.push_back(g.anonPeak - g.anonBefore);
    privateGrowth.push_back(g.privatePeak - g.privateBefore);
    last = g;
  }
  bench::Note("memory: GetProcessMemoryInfo of the launcher under Wine: PrivateUsage %.0f kB, "
              "PagefileUsage %.0f kB (the same as RssAnon), WorkingSetSize %.0f kB; the figure is "
              "RssAnon from /proc/<pid>/status of its Wine process",
              last.privateBefore, last.pagefileBefore, last.workingSetBefore);
  bench::Note("memory: before Next RssAnon %.0f kB, PrivateUsage %.0f kB; growth per run "
              "RssAnon %s kB, PrivateUsage %s kB; %d samples in the last expansion",
              last.anonBefore, last.privateBefore, PerRun(anonGrowth).c_str(),
              PerRun(privateGrowth).c_str(), last.samples);
  // The worst run counts, set against the budget; met below the budget, not
  // at it (the ratio of a figure to a power of two is exact).
  const double worst = *std::max_element(anonGrowth.begin(), anonGrowth.end());
  bench::ReportValue({"memory: private growth during expansion (RssAnon of the launcher)",
                      "< 256 KB", "kB", "the 256 KB budget", false, nextafter(1.0, 0.0)},
                     worst, kBudgetKb);
  return 0;
}
