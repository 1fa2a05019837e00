#include "tests/system/end_to_end/launcher_run.h"

#include <commctrl.h>
#include <stdio.h>
#include <gtest/gtest.h>

#include <ctype.h>

#include <sstream>

#include "launcher/temp_root/drive_choice.h"
#include "launcher/temp_root/temp_root.h"
#include "tests/support/distribution_listing.h"
#include "tests/support/waiting.h"
#include "tests/support/window_order.h"

namespace end_to_end {

using namespace test_support;

namespace {

DWORD OwnerProcess(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// Every prefix the runs use has one fixed drive with room for the
// distribution, C: (or none, and then C: is the user's "try C:" answer).
constexpr const char kTempRootOfTheRuns[] = "C:\\~mirvo.tmp";

constexpr size_t kTimeStampLength = 20;  // "2026-12-18 18:31:38 "

bool IsTimeStamp(const std::string& line) {
  if (line.size() < kTimeStampLength) return false;
  const char* shape = "dddd-dd-dd dd:dd:dd ";
  for (size_t i = 0; i < kTimeStampLength; ++i) {
    bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return false;
  }
  return true;
}

}  // namespace

BuildPlaces DeliveredLauncher() {
  return {BuildPath(kStandinLauncher), BuildPath("standin-distribution")};
}

BuildPlaces VariantLauncher(const char* name) {
  std::string folder = std::string("tests/system/end_to_end/") + name;
  return {BuildPath(folder + "/MirvoDst.exe"), BuildPath(folder + "/distribution")};
}

BuildPlaces LauncherOnDriveY() {
  return {std::string("Y:\\") + kStandinLauncher, "Y:\\standin-distribution"};
}

LauncherRun::LauncherRun(const BuildPlaces& places)
    : places_(places), tempRoot_(kTempRootOfTheRuns), listed_(ReadListing(places.distribution)) {
  RemoveFolderTree(tempRoot_);
}

LauncherRun::~LauncherRun() {
  // A failed case may leave the launcher waiting for a held engine.
  ReleaseEngine();
  if (Running() && !WaitForExit(10000)) {
    KillEngine();
    // The launcher goes too, before its root is removed.
    TerminateProcess(launcher_.Handle(), 1);
    launcher_.Wait(5000);
  }
  End();
  // A setup program that never ended (a case that failed, a Wine process
  // hung at its exit) would keep the root, and the next case would meet it.
  for (const std::string& image : EndProcessesRunningFrom(tempRoot_))
    printf("[ cleanup  ] %s still ran from the temporary root: ended\n", image.c_str());
  RemoveFolderTree(tempRoot_);
}

void LauncherRun::HoldEngine() { SetVariable("MIRVO_ENGINE_HOLD", WorkFile("release").c_str()); }

void LauncherRun::ReleaseEngine() { WriteFileBytes(WorkFile("release"), ""); }

bool LauncherRun::KillEngine() {
  HWND engine = FindWindowA(kEngineClass, kEngineTitle);
  if (engine == nullptr) return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, OwnerProcess(engine));
  if (process == nullptr) return false;
  const bool terminated = TerminateProcess(process, 9) != FALSE;
  WaitForSingleObject(process, 15000);
  CloseHandle(process);
  return terminated;
}

bool LauncherRun::Start(const char* currentFolder) {
  if (logSteps_)
    return launcher_.Start("\"" + places_.launcher + "\" \"/LOG=" + LogFile() + "\"", currentFolder);
  return launcher_.Start(places_.launcher, currentFolder);
}

bool LauncherRun::StartCommandLine(const std::string& commandLine, const char* currentFolder) {
  return launcher_.Start(commandLine, currentFolder);
}

bool LauncherRun::Running() const {
  return launcher_.Handle() != nullptr && WaitForSingleObject(launcher_.Handle(), 0) == WAIT_TIMEOUT;
}

bool LauncherRun::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  return launcher_.Wait(timeoutMs, exitCode);
}

DialogSeen LauncherRun::WaitForWelcome(DWORD timeoutMs) const {
  return WaitForDialogOfProcess(kWelcomeCaption, ProcessId(), timeoutMs);
}

HWND LauncherRun::WaitForEngineWindow(DWORD timeoutMs) const {
  HWND engine = nullptr;
  WaitUntil([&] { return (engine = FindWindowA(kEngineClass, kEngineTitle)) != nullptr; },
            timeoutMs, 20);
  return engine;
}

bool LauncherRun::LogExists() const { return FileExists(LogFile()); }

std::vector<std::string> LauncherRun::LauncherLog() const { return LogFileLines(LogFile()); }

std::vector<std::string> LauncherRun::LauncherLogStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : LauncherLog())
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

std::vector<unsigned> LauncherRun::ListedSizes() const {
  std::vector<unsigned> sizes;
  for (const std::string& file : listed_) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA((places_.distribution + "\\" + file).c_str(), GetFileExInfoStandard,
                         &data);
    sizes.push_back(data.nFileSizeLow);
  }
  return sizes;
}

std::vector<std::string> LauncherRun::ExpandedFiles() const {
  std::vector<std::string> found;
  for (const std::string& file : listed_)
    if (FileExists(tempRoot_ + "\\" + file)) found.push_back(file);
  return found;
}

std::vector<std::string> LauncherRun::ExpandedDifferences() const {
  return test_support::ExpandedDifferences(tempRoot_, places_.distribution, listed_);
}

ProgressSeen ReadProgressUntilGone(HWND dialog, DWORD timeoutMs) {
  ProgressSeen seen;
  HWND bar = GetDlgItem(dialog, 1001);
  HWND line = GetDlgItem(dialog, 1003);
  DWORD start = GetTickCount();
  while (IsWindow(dialog) && GetTickCount() - start < timeoutMs) {
    DWORD_PTR position = 0;
    if (SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 200, &position) != 0) {
      if (seen.positions.empty() || seen.positions.back() != position)
        seen.positions.push_back(static_cast<unsigned>(position));
    }
    if (IsWindow(line) && IsWindowVisible(line)) seen.expandingLineShown = true;
    Sleep(1);  // the launcher's thread needs the core more than this reader
  }
  return seen;
}

namespace {

BOOL CALLBACK FindIconStatic(HWND child, LPARAM param) {
  char cls[16] = {};
  GetClassNameA(child, cls, sizeof cls);
  if (lstrcmpiA(cls, "Static") == 0 && IsWindowVisible(child) &&
      (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
  }
  return TRUE;
}

// A 32-bit top-down bitmap of the given size with its pixels.
struct Pixels {
  Pixels(HDC reference, int width, int height) : width(width), height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(reference);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Pixels() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  bool SameAs(const Pixels& other) const {
    GdiFlush();
    for (int i = 0; i < width * height; ++i)
      if ((bits[i] & 0xFFFFFF) != (other.bits[i] & 0xFFFFFF)) return false;
    return true;
  }
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  DWORD* bits = nullptr;
};

}  // namespace

namespace {

UINT ShownIconNow(HWND box) {
  HWND iconStatic = nullptr;
  EnumChildWindows(box, FindIconStatic, reinterpret_cast<LPARAM>(&iconStatic));
  if (iconStatic == nullptr) return 0;
  RECT rect{};
  GetWindowRect(iconStatic, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return 0;
  HDC screen = GetDC(nullptr);
  Pixels shown(screen, width, height);
  BitBlt(shown.dc, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  GdiFlush();
  const COLORREF background = GetPixel(shown.dc, 0, 0);
  UINT found = 0;
  for (UINT id : {0x7F01u, 0x7F02u, 0x7F03u, 0x7F04u}) {
    Pixels drawn(screen, width, height);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, width, height};
    FillRect(drawn.dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(drawn.dc, 0, 0, LoadIconA(nullptr, MAKEINTRESOURCEA(id)), width, height, 0,
               nullptr, DI_NORMAL);
    if (drawn.SameAs(shown)) {
      found = id;
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

UINT ShownIcon(HWND box) {
  // A box just shown may not have painted its icon yet.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 3000; Sleep(50)) {
    if (!IsWindow(box)) return 0;
    UINT id = ShownIconNow(box);
    if (id != 0) return id;
  }
  return 0;
}

DialogSeen WaitForDialogOfProcess(const char* caption, DWORD processId, DWORD timeoutMs) {
  return WaitForDialog(caption, timeoutMs, processId, IconLookup::kNone);
}

DialogSeen WaitForLauncherBox(DWORD processId, DWORD timeoutMs) {
  DialogSeen seen = WaitForDialogOfProcess(kLauncherCaption, processId, timeoutMs);
  if (seen.found && seen.iconId == 0) seen.iconId = ShownIcon(seen.window);
  return seen;
}

void ExpectRootRefused(LauncherRun& run, const DialogSeen& welcome) {
  ClickButton(welcome.window, IDOK);
  DialogSeen box = WaitForLauncherBox(run.ProcessId(), 30000);
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, kCannotCreateRoot);
  EXPECT_EQ(box.iconId, 0x7F01u) << "error icon";
  EXPECT_EQ(box.owner, welcome.window);
  ClickButton(box.window, IDOK);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_TRUE(run.LogLines().empty()) << "nothing was started";
}

void StartUntilTheWelcome(LauncherRun& run, DialogSeen* welcome) {
  ASSERT_TRUE(run.Start());
  *welcome = run.WaitForWelcome();
  ASSERT_TRUE(welcome->found);
}

void StartUntilTheHeldEngine(LauncherRun& run, DWORD timeoutMs) {
  run.HoldEngine();
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);
  ASSERT_NE(run.WaitForEngineWindow(timeoutMs), nullptr);
  ASSERT_TRUE(WaitForWindowGone(welcome.window));
}

void ExpectSecondLauncherYields(const LauncherRun& first, HWND welcome, DWORD timeoutMs) {
  ChildProcess second;
  ASSERT_TRUE(second.Start(DeliveredLauncher().launcher));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(second.Wait(timeoutMs, &exitCode)) << "the second launcher ends by itself";
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(DialogsWithCaption(kWelcomeCaption), std::vector<HWND>{welcome})
      << "only the first launcher's dialog";
  EXPECT_EQ(DialogsWithCaption(kLauncherCaption), std::vector<HWND>{}) << "and no message";
  EXPECT_TRUE(test_support::ComesToTheFront(welcome)) << "the first one came to the front";
  EXPECT_TRUE(first.Running());
}

// "(pid 1234)" as "(pid N)".
static std::string WithoutProcessIds(std::string line) {
  const std::string opening = "(pid ";
  for (size_t at = line.find(opening); at != std::string::npos;
       at = line.find(opening, at + opening.size())) {
    const size_t digits = at + opening.size();
    size_t end = digits;
    while (end < line.size() && isdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end > digits && end < line.size() && line[end] == ')') line.replace(digits, end - digits, "N");
  }
  return line;
}

std::vector<std::string> LogFileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text;
  ReadFileBytes(path, &text);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(WithoutProcessIds(IsTimeStamp(line) ? line.substr(kTimeStampLength) : line));
  }
  return lines;
}

}  // namespace end_to_end
