// _CloseVelandriscaBeforeMovingFiles@12 and _StartVelandriscaAndRunner@12
// with the stand-ins of the application, the runner and a text viewer: what
// was started, in which order, with which command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/unit/extension/runner/standin_log_reader.h"
#include "tests/support/extension_library.h"
#include "tests/support/process_tools.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text_association.h"
#include "tests/support/window_search.h"

namespace {

using runner_test::StandinEvent;
using runner_test::StandinLog;
using test_support::BuildPath;
using test_support::TextAssociation;

constexpr char kRunnerClass[] = "MirvoRunMainWnd";
constexpr char kApplication[] = "Mirvo.exe";
constexpr char kRunner[] = "MirvoRun.exe";
constexpr char kViewer[] = "MirvoTextViewer.exe";
constexpr char kViewerProgId[] = "MirvoStandin.TextViewer";

std::string StandinPath(const char* file) {
  return BuildPath(std::string("standins/mirvo_app/") + file);
}

class RunnerControl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(start_, nullptr);
    ASSERT_NE(close_, nullptr);
    ASSERT_EQ(FindWindowA(kRunnerClass, nullptr), nullptr) << "a runner is left from elsewhere";
    ASSERT_EQ(FindWindowA("MirvoMasterWindow", nullptr), nullptr);
    // A space in the folder: only the quotes keep it one program path.
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
    for (const char* file : {kApplication, kRunner})
      ASSERT_TRUE(CopyFileA(StandinPath(file).c_str(), (folder_ + "\\" + file).c_str(), FALSE));
    ASSERT_TRUE(test_support::WriteFileBytes(folder_ + "\\Readme.txt", "Velandrisca 1.4\r\n"));
    // What an unquoted command line would start instead: the system tries
    // "...\Velandrisca" + ".exe" before the folder with the space.
    ASSERT_TRUE(
        CopyFileA(StandinPath(kViewer).c_str(), temp_.Join("Velandrisca.exe").c_str(), FALSE));
  }

  int Start(int* value, const char* text) {
    return start_(nullptr, value, text ? Copy(text) : nullptr);
  }

  // The export's text argument is writable in the host; give it a copy.
  char* Copy(const std::string& text) {
    textCopy_.assign(text.begin(), text.end());
    textCopy_.push_back('\0');
    return textCopy_.data();
  }

  test_support::TempFolder temp_;
  std::string folder_ = temp_.Join("Velandrisca Album");
  StandinLog log_{temp_.Join("standins.log")};
  test_support::ExtensionLibrary library_;
  test_support::SetupExtensionCall start_ = library_.Export("_StartVelandriscaAndRunner@12");
  test_support::SetupExtensionCall close_ =
      library_.Export("_CloseVelandriscaBeforeMovingFiles@12");
  std::vector<char> textCopy_;
};

struct Started {
  std::string program;
  std::string detail;  // the command line, for the viewer the document
};

// The starts recorded, in order; for the viewer the document it was given.
std::vector<Started> StartsIn(const StandinLog& log) {
  std::vector<Started> starts;
  for (const StandinEvent& e : log.Events()) {
    if (e.program == kViewer && e.event == "open") starts.push_back({e.program, e.detail});
    if (e.program != kViewer && e.event == "start") starts.push_back({e.program, e.detail});
  }
  return starts;
}

void ExpectStarts(const std::vector<Started>& actual, const std::vector<Started>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].program, expected[i].program) << "start " << i;
    EXPECT_EQ(actual[i].detail, expected[i].detail) << "start " << i;
  }
}

struct StartCase {
  const char* what;
  int options;
  bool trailingBackslash;
  bool application;
  bool readme;
};

TEST_F(RunnerControl, StartsWhatTheOptionsAskForInOrder) {
  const StartCase cases[] = {
      {"options 3: application, runner, then Readme", 3, false, true, true},
      {"a trailing backslash gives the same paths", 3, true, true, true},
      {"options 0: only the runner", 0, false, false, false},
      {"options 1: application and runner", 1, true, true, false},
      {"options 2: runner and Readme", 2, false, false, true},
      {"options 4: only the runner, 4 comes back", 4, false, false, false},
      {"options -1: all three, -1 comes back", -1, true, true, true},
  };
  TextAssociation viewer(kViewerProgId, StandinPath(kViewer));
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    StandinLog log(temp_.Join("start.log"));
    int options = c.options;
    std::string text = folder_ + (c.trailingBackslash ? "\\" : "");
    EXPECT_EQ(Start(&options, text.c_str()), c.options);
    EXPECT_EQ(options, c.options) << "the options were changed";

    std::vector<Started> expected;
    if (c.application) expected.push_back({kApplication, "\"" + folder_ + "\\Mirvo.exe\""});
    expected.push_back({kRunner, "\"" + folder_ + "\\MirvoRun.exe\""});
    if (c.readme) expected.push_back({kViewer, folder_ + "\\Readme.txt"});
    if (c.readme) EXPECT_TRUE(log.WaitFor("open", 1));
    EXPECT_TRUE(log.WaitFor("start", expected.size()));
    ExpectStarts(StartsIn(log), expected);
  }
}

// With nobody there (MIRVO_UNATTENDED=1) the programs would run in the
// deployment's account: nothing is started, the log names each program that
// a person would have got, and the options come back as usual. The same
// call with a person there then starts all three, and only those.
TEST_F(RunnerControl, WithNobodyThereNothingStartsAndTheLogNamesWhatWouldHave) {
  TextAssociation viewer(kViewerProgId, StandinPath(kViewer));
  const std::string launcherLog = temp_.Join("launcher.log");
  StandinLog log(temp_.Join("unattended.log"));
  SetEnvironmentVariableA("MIRVO_UNATTENDED", "1");
  SetEnvironmentVariableA("MIRVO_LOG", launcherLog.c_str());
  int options = 3;
  const int result = Start(&options, folder_.c_str());
  SetEnvironmentVariableA("MIRVO_UNATTENDED", nullptr);
  SetEnvironmentVariableA("MIRVO_LOG", nullptr);
  EXPECT_EQ(result, 3);

  std::string text;
  ASSERT_TRUE(test_support::ReadFileBytes(launcherLog, &text));
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 2) {
    end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(text.substr(at + 20, end - at - 20));  // after the time stamp
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "extension: not started (unattended): \"" + folder_ + "\\Mirvo.exe\"",
                       "extension: not started (unattended): \"" + folder_ +
                           "\\MirvoRun.exe\"; it starts at the next logon",
                       "extension: not opened (unattended): " + folder_ + "\\Readme.txt"}));

  options = 3;
  EXPECT_EQ(Start(&options, folder_.c_str()), 3);
  EXPECT_TRUE(log.WaitFor("open", 1));
  EXPECT_TRUE(log.WaitFor("start", 3));
  ExpectStarts(StartsIn(log), {{kApplication, "\"" + folder_ + "\\Mirvo.exe\""},
                               {kRunner, "\"" + folder_ + "\\MirvoRun.exe\""},
                               {kViewer, folder_ + "\\Readme.txt"}});
}

TEST_F(RunnerControl, MissingOptionsOrFolderStartNothing) {
  int options = 3;
  EXPECT_EQ(start_(nullptr, nullptr, Copy(folder_)), -1) << "no options";
  EXPECT_EQ(start_(nullptr, &options, nullptr), -1) << "no folder";
  EXPECT_EQ(start_(nullptr, &options, Copy("")), -1) << "an empty folder";
  EXPECT_EQ(start_(nullptr, nullptr, nullptr), -1) << "neither";
  EXPECT_TRUE(log_.Events().empty());
}

// A folder text of exactly this length that still names folder: padded with
// "\." steps (and a doubled separator for the parity), which the system
// folds away when it opens the path.
std::string PaddedFolder(const std::string& folder, size_t length, bool trailingBackslash) {
  size_t tail = trailingBackslash ? 1 : 0;
  std::string text = folder;
  if ((length - tail - text.size()) % 2 == 1) text += "\\";
  while (text.size() + tail < length) text += "\\.";
  if (trailingBackslash) text += "\\";
  return text;
}

struct LongFolderCase {
  const char* name;
  size_t length;
  bool trailingBackslash;
  bool fits;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LongFolderCase& row, std::ostream* out) { *out << row.name; }

const LongFolderCase kLongFolderCases[] = {
    {"258 characters without the backslash fit", 258, false, true},
    {"259 characters with the backslash fit", 259, true, true},
    {"259 characters without the backslash are refused", 259, false, false},
    {"260 characters with the backslash are refused", 260, true, false},
    {"a folder of 400 characters is refused", 400, true, false},
};

class RunnerFolderLength : public RunnerControl,
                           public testing::WithParamInterface<LongFolderCase> {};

TEST_P(RunnerFolderLength, FolderLengthsUpToTheBufferFitAndLongerOnesAreRefused) {
  TextAssociation viewer(kViewerProgId, StandinPath(kViewer));
  const LongFolderCase& c = GetParam();
  SCOPED_TRACE(c.name);
  StandinLog log(temp_.Join("long.log"));
  std::string text = PaddedFolder(folder_, c.length, c.trailingBackslash);
  ASSERT_EQ(text.size(), c.length);
  int options = 3;
  if (!c.fits) {
    EXPECT_EQ(Start(&options, text.c_str()), -1);
    EXPECT_TRUE(log.Events().empty()) << "started " << log.Events()[0].program;
    return;
  }
  EXPECT_EQ(Start(&options, text.c_str()), 3);
  std::string withBackslash = text + (c.trailingBackslash ? "" : "\\");
  // Built whole: every path holds the full folder text.
  EXPECT_TRUE(log.WaitFor("open", 1));
  EXPECT_TRUE(log.WaitFor("start", 3));
  ExpectStarts(StartsIn(log), {{kApplication, "\"" + withBackslash + "Mirvo.exe\""},
                               {kRunner, "\"" + withBackslash + "MirvoRun.exe\""},
                               // The shell hands the viewer the path folded.
                               {kViewer, folder_ + "\\Readme.txt"}});
}

INSTANTIATE_TEST_SUITE_P(Rows, RunnerFolderLength, testing::ValuesIn(kLongFolderCases),
                         test_support::CaseName());

TEST_F(RunnerControl, CloseWithoutARunnerDoesNothing) {
  EXPECT_EQ(close_(nullptr, nullptr, nullptr), 0);
  // Its arguments are not read, whatever they hold.
  EXPECT_EQ(close_(reinterpret_cast<HWND>(1), reinterpret_cast<int*>(0xdeadbeef),
                   reinterpret_cast<char*>(0xdeadbeef)),
            0);
}

bool IsRunnerWindow(HWND window) {
  char cls[64] = {};
  GetClassNameA(window, cls, sizeof cls);
  return lstrcmpA(cls, kRunnerClass) == 0;
}

// A runner stand-in started by the test; its window once it waits for input.
HWND StartRunner(test_support::ChildProcess& runner) {
  if (!runner.Start("\"" + StandinPath(kRunner) + "\"")) return nullptr;
  if (WaitForInputIdle(runner.Handle(), 15000) != 0) return nullptr;
  return test_support::TopLevelWindowOf(runner.Id(), IsRunnerWindow);
}

TEST_F(RunnerControl, CloseSendsTheRunnerOneRequestAndItHasClosedOnReturn) {
  test_support::ChildProcess runner;
  HWND window = StartRunner(runner);
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(close_(nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(IsWindow(window)) << "the runner still has its window";
  std::vector<StandinEvent> notes = log_.Events("notify");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].processId, runner.Id());
  EXPECT_EQ(notes[0].detail, "wParam=12345 lParam=0");
  EXPECT_TRUE(runner.Wait(15000)) << "the runner did not end";

  // Again, now with no runner: nothing more is sent.
  EXPECT_EQ(close_(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(log_.Events("notify").size(), 1u);
}

TEST_F(RunnerControl, CloseAddressesOnlyTheFirstRunnerFound) {
  test_support::ChildProcess one, two;
  HWND windows[2] = {StartRunner(one), StartRunner(two)};
  ASSERT_NE(windows[0], nullptr);
  ASSERT_NE(windows[1], nullptr);
  HWND first = FindWindowA(kRunnerClass, nullptr);
  HWND other = first == windows[0] ? windows[1] : windows[0];
  DWORD firstId = 0;
  GetWindowThreadProcessId(first, &firstId);

  EXPECT_EQ(close_(nullptr, nullptr, nullptr), 0);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(other)) << "the second runner was closed too";
  std::vector<StandinEvent> notes = log_.Events("notify");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].processId, firstId);
}

}  // namespace
