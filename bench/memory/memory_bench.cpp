// The real launcher's private memory, packed with generated distributions of
// 1, 16 and 128 MB (bench/growth), at its welcome dialog and at its peak over
// the whole run, driven as the end-to-end tests drive it. The figure is the
// Linux kernel's count of the Wine process's anonymous resident pages (RssAnon
// in /proc/<pid>/status, read through Z:), which is what private bytes are on
// this platform (Wine 8 gives 0 as another process's PrivateUsage and RssAnon
// as its PagefileUsage). Pages of the image mapped from the file (the embedded
// files among them) are the file's, not private, and do not count: so the
// figure stays the same whatever the launcher carries, as long as the loader
// maps the image from the file (launcher/MirvoDst.ld).
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/bench_measure.h"
#include "tests/support/window_search.h"
#include "tests/system/end_to_end/launcher_run.h"

namespace {

constexpr int kRuns = 3;
constexpr int kSizes[] = {1, 16, 128};  // MB, the generated distributions
constexpr double kFlatKb = 1024;         // every size within 1 MB of the others
// NSIS 3.08's stored installer of the same job, peak resident at 200 MB
// (issue notes): the figure a peer keeps to whatever it carries.
constexpr double kPeerPeakKb = 23.5 * 1024;

// A file read to its end in pieces, not by its size as test_support's
// ReadFileBytes reads one: the files of /proc tell a size of 0.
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

// The launcher's RssAnon at its welcome dialog and its highest value from
// then until it has ended.
struct Sample {
  double welcome = 0, peak = 0;
  double residentPeak = 0;  // VmHWM: file pages too, the kernel's high-water mark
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

// A visible message box (a window with a box's text control).
bool IsBox(HWND window) {
  return IsWindowVisible(window) && GetDlgItem(window, 65535) != nullptr;
}

// The generated distributions carry random bytes as disk1\setup.exe, so a
// run ends with "Cannot run main setup program." once everything is
// expanded; the box is answered and the launcher removes the files and ends.
bool OneRun(int megabytes, Sample* s) {
  const std::string folder = "bench/memory/launcher" + std::to_string(megabytes);
  end_to_end::LauncherRun run({test_support::BuildPath(folder + "/MirvoDst.exe"),
                               test_support::BuildPath("bench/growth/dist" +
                                                       std::to_string(megabytes))});
  if (!run.Start()) return false;
  test_support::DialogSeen welcome = run.WaitForWelcome(60000);
  if (!welcome.found) return false;
  const ProcessHandle owner(OpenProcess(SYNCHRONIZE, FALSE, run.ProcessId()));
  int pid = FindUnixProcess();
  if (owner.get() == nullptr || pid == 0) return false;
  Sleep(200);  // the dialog settled
  s->welcome = s->peak = StatusKb(pid, "RssAnon");

  test_support::ClickButton(welcome.window, IDOK);
  const DWORD start = GetTickCount();
  while (WaitForSingleObject(owner.get(), 0) == WAIT_TIMEOUT) {
    if (GetTickCount() - start > 120000) return false;
    s->peak = std::max(s->peak, StatusKb(pid, "RssAnon"));
    s->residentPeak = std::max(s->residentPeak, StatusKb(pid, "VmHWM"));
    ++s->samples;
    if (HWND box = test_support::TopLevelWindowOf(run.ProcessId(), IsBox)) {
      test_support::ClickButton(box, IDOK);
    }
  }
  return true;
}

// "a/b/c" of the values, in kB.
std::string PerSize(const std::vector<double>& values) {
  std::string text;
  for (double v : values) {
    char one[32];
    snprintf(one, sizeof one, "%s%.0f", text.empty() ? "" : "/", v);
    text += one;
  }
  return text;
}

double Range(const std::vector<double>& values) {
  return *std::max_element(values.begin(), values.end()) -
         *std::min_element(values.begin(), values.end());
}

}  // namespace

int main() {
  // Per size, the median of its runs (the runs of a size take turns with
  // the other sizes', so the machine's load falls on all alike).
  std::vector<std::vector<double>> welcome(std::size(kSizes)), peak(std::size(kSizes)),
      resident(std::size(kSizes));
  int samples = 0;
  for (int r = 0; r < kRuns; ++r) {
    for (size_t i = 0; i < std::size(kSizes); ++i) {
      Sample s;
      if (!OneRun(kSizes[i], &s)) {
        bench::Note("memory: the run of the %d MB launcher failed", kSizes[i]);
        return 1;
      }
      welcome[i].push_back(s.welcome);
      peak[i].push_back(s.peak);
      resident[i].push_back(s.residentPeak);
      samples = s.samples;
    }
  }
  std::vector<double> welcomeKb, peakKb;
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    welcomeKb.push_back(bench::Median(welcome[i]));
    peakKb.push_back(bench::Median(peak[i]));
    bench::Note("memory: %d MB distribution: RssAnon at the welcome dialog %s kB, at the peak "
                "%s kB; peak resident with the file's pages (VmHWM) %s kB (runs)",
                kSizes[i], PerSize(welcome[i]).c_str(), PerSize(peak[i]).c_str(),
                PerSize(resident[i]).c_str());
  }
  bench::Note("memory: medians for 1/16/128 MB: welcome %s kB, peak %s kB; %d samples in the "
              "last run",
              PerSize(welcomeKb).c_str(), PerSize(peakKb).c_str(), samples);
  // Flat: the sizes' figures differ by at most 1 MB (met at the budget).
  bench::ReportValue({"memory: RssAnon at the welcome dialog, highest minus lowest of 1/16/128 MB",
                      "<= 1 MB", "kB", "the 1 MB budget", false, 1.0},
                     Range(welcomeKb), kFlatKb);
  bench::ReportValue({"memory: peak RssAnon of the whole run, highest minus lowest of 1/16/128 MB",
                      "<= 1 MB", "kB", "the 1 MB budget", false, 1.0},
                     Range(peakKb), kFlatKb);
  // Below the peer, not at it.
  bench::ReportValue({"memory: peak RssAnon of the whole run at 128 MB", "< 23.5 MB", "kB",
                      "NSIS 3.08's peak resident", false, nextafter(1.0, 0.0)},
                     peakKb.back(), kPeerPeakKb);
  return 0;
}
