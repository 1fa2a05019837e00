// _InstallComctl32dll@12 against the system's comctl32.dll. Runs in a private
// prefix that reads C:\windows\system32\comctl32.dll natively for this
// program; each case puts its own file there. The library under test is a
// copy of dist\VlInst.dll in a folder of its own, next to a copy of the
// 40comupd.exe stand-in, which logs its start and, when told, installs a file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "extension/comctl/comctl_update.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/dialog_recorder.h"
#include "tests/support/extension_library.h"
#include "tests/support/handle_count.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"
#include "tests/support/waiting.h"

namespace {

using test_support::BuildPath;
using test_support::DialogRecorder;
using test_support::FileExists;
using test_support::ReadFileBytes;
using test_support::TempFolder;
using test_support::WindowText;

using test_support::SetupExtensionCall;

constexpr char kCaption[] = "Velandrisca Setup";
constexpr char kHoldEvent[] = "MirvoComctlTestHold";

std::string SystemComctl() {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\comctl32.dll";
}

std::string Fake(const char* name) {
  return BuildPath(std::string("tests/unit/extension/comctl/fakes/comctl_") + name + ".dll");
}

// What the system folder holds as comctl32.dll for a case.
enum class SystemFile { k471, k471Max, k472, k580, k32768, kOwn, kMissing, kNoVersion, kShortRoot };

void PutSystemFile(SystemFile file) {
  std::string target = SystemComctl();
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  std::string source;
  switch (file) {
    case SystemFile::k471: source = Fake("471"); break;
    case SystemFile::k471Max: source = Fake("471max"); break;
    case SystemFile::k472: source = Fake("472"); break;
    case SystemFile::k580: source = Fake("580"); break;
    case SystemFile::k32768: source = Fake("32768"); break;
    case SystemFile::kNoVersion: source = Fake("noversion"); break;
    case SystemFile::kShortRoot: source = Fake("shortroot"); break;
    case SystemFile::kOwn: source = "C:\\comctl32_own.dll"; break;  // kept by the preparation
    case SystemFile::kMissing:
      DeleteFileA(target.c_str());
      ASSERT_FALSE(FileExists(target));
      return;
  }
  ASSERT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE)) << source;
}

// What the updater stand-in does when started.
enum class Updater { kInstalls472, kLeavesIt, kAbsent };

struct UpdaterStart {
  std::string command, folder;
  DWORD thread = 0;
};

std::vector<UpdaterStart> ReadLog(const std::string& path) {
  std::vector<UpdaterStart> starts;
  std::string text;
  if (!ReadFileBytes(path, &text)) return starts;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 2;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "command") starts.push_back({value});
    if (starts.empty()) continue;
    if (key == "folder") starts.back().folder = value;
    if (key == "thread") starts.back().thread = strtoul(value.c_str(), nullptr, 10);
  }
  return starts;
}

// A setup folder with the library and (unless absent) the updater, the
// stand-in's instructions in the environment, a plain owner window and a
// current folder of the host's own.
class ComctlCase : public testing::Test {
 protected:
  void SetUp() override {
    setupFolder_ = folder_.Join("setup");
    workFolder_ = folder_.Join("work");
    ASSERT_TRUE(CreateDirectoryA(setupFolder_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(workFolder_.c_str(), nullptr));
    logPath_ = folder_.Join("updater.log");
    SetEnvironmentVariableA("MIRVO_COMUPD_LOG", logPath_.c_str());
    owner_ = CreateWindowA("STATIC", "Setup host", WS_OVERLAPPED, 10, 10, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(owner_, nullptr);
    GetCurrentDirectoryA(MAX_PATH, savedFolder_);
  }

  void TearDown() override {
    if (library_ != nullptr) FreeLibrary(library_);
    DestroyWindow(owner_);
    SetCurrentDirectoryA(savedFolder_);
    SetEnvironmentVariableA("MIRVO_COMUPD_LOG", nullptr);
    SetEnvironmentVariableA("MIRVO_COMUPD_INSTALL", nullptr);
    SetEnvironmentVariableA("MIRVO_COMUPD_HOLD", nullptr);
  }

  // Copies the library and (unless absent) the updater into the setup folder.
  void PlaceFiles(Updater updater) {
    libraryPath_ = setupFolder_ + "\\VlInst.dll";
    ASSERT_TRUE(CopyFileA(BuildPath("dist/VlInst.dll").c_str(), libraryPath_.c_str(), FALSE));
    updaterPath_ = setupFolder_ + "\\40comupd.exe";
    if (updater != Updater::kAbsent) {
      ASSERT_TRUE(CopyFileA(BuildPath("standins/comupd/40comupd.exe").c_str(),
                            updaterPath_.c_str(), FALSE));
    }
    if (updater == Updater::kInstalls472)
      SetEnvironmentVariableA("MIRVO_COMUPD_INSTALL", Fake("472").c_str());
  }

  // Loads the placed library and calls the export from the work folder.
  int Call() {
    if (library_ == nullptr) library_ = LoadLibraryA(libraryPath_.c_str());
    EXPECT_NE(library_, nullptr) << libraryPath_;
    if (library_ == nullptr) return -100;
    auto call = reinterpret_cast<SetupExtensionCall>(
        GetProcAddress(library_, "_InstallComctl32dll@12"));
    EXPECT_NE(call, nullptr);
    if (call == nullptr) return -100;
    SetCurrentDirectoryA(workFolder_.c_str());
    int value = 0xdeadbeef;
    handlesBefore_ = test_support::OpenHandleCount();
    int result = call(owner_, &value, nullptr);
    handlesAfter_ = test_support::OpenHandleCount();
    SetCurrentDirectoryA(savedFolder_);
    EXPECT_EQ(value, static_cast<int>(0xdeadbeef)) << "the value is not the export's to write";
    return result;
  }

  std::string ExpectedCommandLine() const { return "\"" + updaterPath_ + "\" /r:n /q:a"; }

  TempFolder folder_;
  std::string setupFolder_, workFolder_, logPath_, libraryPath_, updaterPath_;
  char savedFolder_[MAX_PATH] = {};
  HWND owner_ = nullptr;
  HMODULE library_ = nullptr;
  int handlesBefore_ = -1, handlesAfter_ = -1;  // around the last export call
};

struct CurrentCase {
  const char* name;
  SystemFile file;
};
void PrintTo(const CurrentCase& c, std::ostream* os) { *os << c.name; }

class CurrentBeforeTheCall : public ComctlCase,
                             public testing::WithParamInterface<CurrentCase> {};

TEST_P(CurrentBeforeTheCall, ShowsNoDialogRunsNothingAndGives0) {
  PutSystemFile(GetParam().file);
  PlaceFiles(Updater::kInstalls472);
  DialogRecorder dialogs;
  EXPECT_EQ(Call(), 0);
  EXPECT_TRUE(dialogs.Created().empty());
  EXPECT_FALSE(FileExists(logPath_));
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CurrentBeforeTheCall,
    testing::Values(CurrentCase{"Version472", SystemFile::k472},
                    CurrentCase{"Version580", SystemFile::k580},
                    CurrentCase{"Major32768ComparedUnsigned", SystemFile::k32768},
                    CurrentCase{"ThePrefixesOwnLibrary", SystemFile::kOwn}),
    [](const testing::TestParamInfo<CurrentCase>& info) { return std::string(info.param.name); });

struct OldCase {
  const char* name;
  SystemFile file;
  Updater updater;
  int result;
};
void PrintTo(const OldCase& c, std::ostream* os) { *os << c.name; }

class OldBeforeTheCall : public ComctlCase, public testing::WithParamInterface<OldCase> {};

TEST_P(OldBeforeTheCall, RunsTheUpdaterBehindTheDialogAndChecksAgain) {
  const OldCase& c = GetParam();
  PutSystemFile(c.file);
  PlaceFiles(c.updater);
  DialogRecorder dialogs;
  EXPECT_EQ(Call(), c.result);

  ASSERT_EQ(dialogs.Created().size(), 1u);
  EXPECT_FALSE(IsWindow(dialogs.Created()[0])) << "the dialog closes itself";
  EXPECT_TRUE(IsWindowEnabled(owner_));

  std::vector<UpdaterStart> starts = ReadLog(logPath_);
  if (c.updater == Updater::kAbsent) {
    EXPECT_TRUE(starts.empty());
  } else {
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].command, ExpectedCommandLine());
    EXPECT_EQ(starts[0].folder, workFolder_) << "the host's current folder is passed on";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OldBeforeTheCall,
    testing::Values(
        OldCase{"Version471UpdatedTo472Gives0", SystemFile::k471, Updater::kInstalls472, 0},
        OldCase{"Version471LeftAsItWasGives1", SystemFile::k471, Updater::kLeavesIt, 1},
        OldCase{"LowHalfIsNotCompared", SystemFile::k471Max, Updater::kLeavesIt, 1},
        OldCase{"MissingUpdaterStillClosesTheDialogAndGives1", SystemFile::k471,
                Updater::kAbsent, 1},
        OldCase{"MissingLibraryCountsAsOldAndIsInstalled", SystemFile::kMissing,
                Updater::kInstalls472, 0},
        OldCase{"MissingLibraryStillMissingGives1", SystemFile::kMissing, Updater::kLeavesIt, 1},
        OldCase{"LibraryWithoutVersionCountsAsOld", SystemFile::kNoVersion, Updater::kLeavesIt, 1},
        OldCase{"VersionlessLibraryReplacedGives0", SystemFile::kNoVersion,
                Updater::kInstalls472, 0},
        OldCase{"ShortRootBlockCountsAsOld", SystemFile::kShortRoot, Updater::kLeavesIt, 1}),
    [](const testing::TestParamInfo<OldCase>& info) { return std::string(info.param.name); });

// With nobody there (MIRVO_UNATTENDED=1, as an unattended launcher sets it)
// the updater runs as behind the dialog, but no dialog is made, and what
// was decided is appended to MIRVO_LOG. The line names the version the
// check compares with, the threshold itself (4.72).
const std::string kRunsTheUpdater = "the Common Controls library is older than " +
                                    std::to_string(kCurrentComctlVersion >> 16) + "." +
                                    std::to_string(kCurrentComctlVersion & 0xFFFF) +
                                    ": running the updater";

struct UnattendedCase {
  const char* name;
  Updater updater;
  int result;
  bool started;
  std::vector<std::string> logged;  // after "extension: "
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const UnattendedCase& row, std::ostream* out) { *out << row.name; }

class NobodyThereToWait : public ComctlCase, public testing::WithParamInterface<UnattendedCase> {
 protected:
  void SetUp() override {
    ComctlCase::SetUp();
    SetEnvironmentVariableA("MIRVO_UNATTENDED", "1");
    SetEnvironmentVariableA("MIRVO_LOG", launcherLog_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableA("MIRVO_UNATTENDED", nullptr);
    SetEnvironmentVariableA("MIRVO_LOG", nullptr);
    ComctlCase::TearDown();
  }
  std::string launcherLog_ = folder_.Join("launcher.log");
};

TEST_P(NobodyThereToWait, RunsTheUpdaterWithoutTheDialogAndLogsIt) {
  const UnattendedCase& c = GetParam();
  PutSystemFile(SystemFile::k471);
  PlaceFiles(c.updater);
  DialogRecorder dialogs;
  EXPECT_EQ(Call(), c.result);
  EXPECT_TRUE(dialogs.Created().empty()) << "no window at all";
  std::vector<UpdaterStart> starts = ReadLog(logPath_);
  ASSERT_EQ(starts.size(), c.started ? 1u : 0u);
  if (c.started) EXPECT_EQ(starts[0].command, ExpectedCommandLine());
  std::string log;
  ASSERT_TRUE(ReadFileBytes(launcherLog_, &log));
  // Lines in the launcher's format: a 19-character time stamp and a blank,
  // then the step.
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < log.size(); at = end + 2) {
    end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    ASSERT_GT(end - at, 20u);
    lines.push_back(log.substr(at + 20, end - at - 20));
  }
  std::vector<std::string> expected;
  for (const std::string& line : c.logged) expected.push_back("extension: " + line);
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Updaters, NobodyThereToWait,
    testing::Values(
        UnattendedCase{"UpdatedGives0", Updater::kInstalls472, 0, true, {kRunsTheUpdater}},
        UnattendedCase{"LeftAsItWasGives1", Updater::kLeavesIt, 1, true, {kRunsTheUpdater}},
        UnattendedCase{"NoUpdaterGives1", Updater::kAbsent, 1, false,
                       {kRunsTheUpdater,
                        "the Common Controls updater could not be started; not updated"}}),
    [](const testing::TestParamInfo<UnattendedCase>& info) {
      return std::string(info.param.name);
    });

DWORD WINAPI BriefThread(void*) { return 0; }

DWORD WINAPI WaitingThread(void* event) {
  WaitForSingleObject(static_cast<HANDLE>(event), 30000);
  return 0;
}

// The two values the entry routine keeps (the library's module and the
// registered MIRVOMSG_INST) are what the update works from: the dialog is
// the library's own resource, the updater is looked for beside the library,
// and the dialog ends on the message. Each must still be right after the
// thread notifications of a busy host: a thread that existed before the load
// ends after it (a detach without an attach) and six more come and go.
TEST_F(ComctlCase, TheEntrysValuesStillDriveTheDialogAndTheUpdaterAfterThreadNotifications) {
  PutSystemFile(SystemFile::k471);
  PlaceFiles(Updater::kInstalls472);
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE early = CreateThread(nullptr, 0, WaitingThread, release, 0, nullptr);
  ASSERT_NE(early, nullptr);
  library_ = LoadLibraryA(libraryPath_.c_str());
  ASSERT_NE(library_, nullptr);
  HANDLE threads[6];
  for (HANDLE& t : threads) t = CreateThread(nullptr, 0, BriefThread, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(6, threads, TRUE, 30000), WAIT_OBJECT_0);
  for (HANDLE t : threads) CloseHandle(t);
  SetEvent(release);
  EXPECT_EQ(WaitForSingleObject(early, 30000), WAIT_OBJECT_0);
  CloseHandle(early);
  CloseHandle(release);

  DialogRecorder dialogs;
  EXPECT_EQ(Call(), 0);
  ASSERT_EQ(dialogs.Created().size(), 1u) << "the library's dialog 101 was shown";
  EXPECT_FALSE(IsWindow(dialogs.Created()[0])) << "MIRVOMSG_INST ended it";
  std::vector<UpdaterStart> starts = ReadLog(logPath_);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].command, ExpectedCommandLine()) << "found beside the library";
}

// What another thread sees of the dialog while the host's thread is blocked
// in the wait for the updater (the stand-in holds until released).
struct Sighting {
  test_support::DialogSeen seen;
  std::string caption;
  LONG style = 0;
  std::vector<LONG> staticStyles;
  HCURSOR cursor = nullptr;
  bool ownerEnabled = true;
  std::string updaterLog;  // where the stand-in updater notes its start
};

DWORD WINAPI WatchAndRelease(void* param) {
  auto* sighting = static_cast<Sighting*>(param);
  sighting->seen = test_support::WaitForDialog(kCaption, 15000);
  if (sighting->seen.found) {
    sighting->caption = WindowText(sighting->seen.window);
    sighting->ownerEnabled = IsWindowEnabled(sighting->seen.owner) != FALSE;
    sighting->style = GetWindowLongA(sighting->seen.window, GWL_STYLE);
    for (HWND child = GetWindow(sighting->seen.window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
      sighting->staticStyles.push_back(GetWindowLongA(child, GWL_STYLE));
    // The wait cursor is set just before the updater starts, after the
    // dialog is shown: read it once the updater has noted its start.
    test_support::WaitUntil([&] { return !ReadLog(sighting->updaterLog).empty(); }, 15000);
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (GetCursorInfo(&info)) sighting->cursor = info.hCursor;
  }
  HANDLE hold = OpenEventA(EVENT_MODIFY_STATE, FALSE, kHoldEvent);
  SetEvent(hold);
  CloseHandle(hold);
  return 0;
}

TEST_F(ComctlCase, DialogIsCentredAndShownWhileTheUpdaterRuns) {
  PutSystemFile(SystemFile::k471);
  PlaceFiles(Updater::kInstalls472);
  HANDLE hold = CreateEventA(nullptr, TRUE, FALSE, kHoldEvent);
  SetEnvironmentVariableA("MIRVO_COMUPD_HOLD", kHoldEvent);
  HCURSOR hostCursor = LoadCursorA(nullptr, IDC_CROSS);
  SetCursor(hostCursor);

  Sighting sighting;
  sighting.updaterLog = logPath_;
  HANDLE watcher = CreateThread(nullptr, 0, WatchAndRelease, &sighting, 0, nullptr);
  EXPECT_EQ(Call(), 0);
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  CloseHandle(hold);

  const test_support::DialogSeen& seen = sighting.seen;
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.owner, owner_);
  EXPECT_FALSE(sighting.ownerEnabled) << "modal to its owner";
  EXPECT_EQ(sighting.caption, kCaption);
  EXPECT_EQ(seen.statics,
            (std::vector<std::string>{"Updating Common Controls module...", "Please wait."}));
  EXPECT_TRUE(seen.buttons.empty());
  ASSERT_EQ(sighting.staticStyles.size(), 2u);
  for (LONG style : sighting.staticStyles) {
    EXPECT_EQ(style & SS_TYPEMASK, SS_CENTER);
    EXPECT_TRUE(style & WS_GROUP);
  }
  EXPECT_TRUE(sighting.style & WS_VISIBLE);
  EXPECT_TRUE(sighting.style & WS_POPUP);
  EXPECT_EQ(sighting.style & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(sighting.style & WS_SYSMENU) << "no close button";

  int width = seen.rect.right - seen.rect.left, height = seen.rect.bottom - seen.rect.top;
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_LT(width, screenWidth);
  ASSERT_LT(height, screenHeight);
  EXPECT_EQ(seen.rect.left, (screenWidth - width) / 2);
  EXPECT_EQ(seen.rect.top, (screenHeight - height) / 2);

  EXPECT_EQ(sighting.cursor, LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(GetCursor(), hostCursor) << "the replaced cursor comes back";

  // Both handles of the updater were closed. (Wine keeps an ended child's
  // process object while its parent lives, so only the thread can be probed
  // by its id.)
  std::vector<UpdaterStart> starts = ReadLog(logPath_);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].command, ExpectedCommandLine());
  EXPECT_GT(handlesBefore_, 0);
  EXPECT_EQ(handlesAfter_, handlesBefore_);
  HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, starts[0].thread);
  EXPECT_EQ(thread, nullptr);
  if (thread) CloseHandle(thread);
}

TEST_F(ComctlCase, DialogThatCannotBeCreatedGives0WithoutTheUpdater) {
  PutSystemFile(SystemFile::k471);
  PlaceFiles(Updater::kInstalls472);
  // Rebuild this copy's resources with its version block alone: dialog 101
  // is gone. (Wine's UpdateResource does not delete a single resource.)
  HMODULE shipped = LoadLibraryExA(BuildPath("dist/VlInst.dll").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(shipped, nullptr);
  HRSRC version = FindResourceA(shipped, MAKEINTRESOURCEA(1), RT_VERSION);
  ASSERT_NE(version, nullptr);
  HANDLE update = BeginUpdateResourceA(libraryPath_.c_str(), TRUE);
  ASSERT_NE(update, nullptr);
  ASSERT_TRUE(UpdateResourceA(update, RT_VERSION, MAKEINTRESOURCEA(1),
                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                              LockResource(LoadResource(shipped, version)),
                              SizeofResource(shipped, version)));
  ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
  FreeLibrary(shipped);
  library_ = LoadLibraryA(libraryPath_.c_str());
  ASSERT_NE(library_, nullptr);
  ASSERT_EQ(FindResourceA(library_, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr);
  ASSERT_NE(FindResourceA(library_, MAKEINTRESOURCEA(1), RT_VERSION), nullptr);

  DialogRecorder dialogs;
  EXPECT_EQ(Call(), 0);
  EXPECT_TRUE(dialogs.Created().empty());
  EXPECT_FALSE(FileExists(logPath_));
}

// A folder path of exactly `length` characters under base, made of nested
// folders (wide calls: the files in it may pass MAX_PATH).
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string MakeFolderOfLength(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() < length) {
    size_t segment = std::min<size_t>(length - path.size() - 1, 100);
    if (segment == 0) {  // one character left: widen the last folder name instead
      path += 'x';
      break;
    }
    path += "\\" + std::string(segment, 'd');
    CreateDirectoryW(Widen(path).c_str(), nullptr);
  }
  CreateDirectoryW(Widen(path).c_str(), nullptr);
  return path;
}

void RemoveDeepTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDeepTree(path + L"\\" + name);
      else
        DeleteFileW((path + L"\\" + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

struct LongPathCase {
  const char* name;
  size_t libraryLength;
  bool updaterRuns;
  int result;
};
void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.name; }

class LongLibraryPath : public ComctlCase, public testing::WithParamInterface<LongPathCase> {
 protected:
  void TearDown() override {
    ComctlCase::TearDown();
    library_ = nullptr;
    RemoveDeepTree(Widen(folder_.Join("deep")));
  }
};

TEST_P(LongLibraryPath, UpdaterPathMustFitInMaxPath) {
  const LongPathCase& c = GetParam();
  PutSystemFile(SystemFile::k471);
  std::string base = folder_.Join("deep");
  ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
  std::string folder = MakeFolderOfLength(base, c.libraryLength - 11);
  ASSERT_EQ(folder.size() + 11, c.libraryLength);
  libraryPath_ = folder + "\\VlInst.dll";
  ASSERT_TRUE(CopyFileW(Widen(BuildPath("dist/VlInst.dll")).c_str(), Widen(libraryPath_).c_str(),
                        FALSE));
  // The updater is there even where its path passes MAX_PATH, so that only
  // the library's refusal keeps it from being started.
  updaterPath_ = folder + "\\40comupd.exe";
  ASSERT_TRUE(CopyFileW(Widen(BuildPath("standins/comupd/40comupd.exe")).c_str(),
                        Widen(updaterPath_).c_str(), FALSE));

  DialogRecorder dialogs;
  EXPECT_EQ(Call(), c.result);
  ASSERT_EQ(dialogs.Created().size(), 1u);
  EXPECT_FALSE(IsWindow(dialogs.Created()[0]));
  std::vector<UpdaterStart> starts = ReadLog(logPath_);
  if (c.updaterRuns) {
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].command, ExpectedCommandLine());
  } else {
    EXPECT_TRUE(starts.empty());
  }
  FreeLibrary(library_);
  library_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, LongLibraryPath,
    testing::Values(LongPathCase{"Library257StartsTheUpdater", 257, true, 1},
                    LongPathCase{"Library258CannotStartIt", 258, false, 1}),
    [](const testing::TestParamInfo<LongPathCase>& info) { return std::string(info.param.name); });

}  // namespace
