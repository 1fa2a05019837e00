// MirvoDst.exe /EXTRACT=<folder>: the distribution laid out in a folder with
// every check, nothing started, a folder that holds anything refused; and
// /? with its list of switches and codes.
#include <gtest/gtest.h>

#include <sstream>

#include "launcher/outcome/exit_codes.h"
#include "tests/support/case_name.h"
#include "tests/system/end_to_end/root_tree.h"
#include "tests/support/distribution_listing.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kRunTimeout = 60000;

std::vector<std::string> Lines(std::initializer_list<std::string> lines) { return lines; }

// /EXTRACT into layout (made first, empty, when existsEmpty) with the run's
// log, to the launcher's end, watching meanwhile for the temporary root.
void LayOutToTheEnd(UnattendedLaunch& run, const std::string& layout, bool existsEmpty,
                    DWORD* exitCode, bool* rootSeen) {
  if (existsEmpty) ASSERT_TRUE(CreateDirectoryA(layout.c_str(), nullptr));
  ASSERT_TRUE(run.StartWith("\"/EXTRACT=" + layout + "\" /LOG={log}"));
  ASSERT_TRUE(run.WaitForEndWatchingTheRoot(kRunTimeout, exitCode, rootSeen));
}

struct LayoutFolderCase {
  const char* name;
  bool existsEmpty;  // the folder is there, empty (else it is made)
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LayoutFolderCase& row, std::ostream* out) { *out << row.name; }

class LayoutInto : public testing::TestWithParam<LayoutFolderCase> {};

TEST_P(LayoutInto, AFolderReceivesExactlyTheDistributionAndNothingStarts) {
  const LayoutFolderCase& c = GetParam();
  UnattendedLaunch run;
  const std::string layout = run.WorkFile("share");
  DWORD exitCode = 0xdeadbeef;
  bool rootSeen = false;
  // The temporary root never appears, not even for a moment.
  ASSERT_NO_FATAL_FAILURE(LayOutToTheEnd(run, layout, c.existsEmpty, &exitCode, &rootSeen));
  EXPECT_EQ(exitCode, kDone);
  EXPECT_FALSE(rootSeen || FolderExists(run.TempRoot()));
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  EXPECT_EQ(TreeBelow(layout), end_to_end::ExpansionPaths(run.ListedFiles()));
  EXPECT_EQ(ExpandedDifferences(layout, end_to_end::DeliveredLauncher().distribution,
                                run.ListedFiles()),
            Lines({}));
  EXPECT_EQ(run.LogLines(), Lines({})) << "nothing started";
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "exit: 0 done");

  // Installing from the layout is running its setup program.
  DWORD setupCode = 0xdeadbeef;
  ASSERT_TRUE(RunProcess("\"" + layout + "\\disk1\\setup.exe\" -s", kRunTimeout, &setupCode));
  EXPECT_EQ(setupCode, 0u);
  ASSERT_TRUE(run.WaitForLogLine("engine: finished", kRunTimeout));
  EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"), Lines({"engine: exit code 0"}));
  EXPECT_TRUE(FileExists(run.InstallFolder() + "\\Mirvo.exe"));
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutInto,
                         testing::Values(LayoutFolderCase{"ANewFolder", false},
                                         LayoutFolderCase{"AnExistingEmptyFolder", true}),
                         test_support::CaseName());

// A payload that fails halfway: the run ends with its code and the text of
// the error, and the folder is as it was before: gone when the launcher made
// it, there and empty when it was the administrator's.
struct BrokenLayoutCase {
  const char* name;
  end_to_end::BuildPlaces (*launcher)();
  bool existsEmpty;
  const char* error;  // the error's text, logged
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const BrokenLayoutCase& row, std::ostream* out) { *out << row.name; }

class LayoutFromABrokenPayload : public testing::TestWithParam<BrokenLayoutCase> {};

TEST_P(LayoutFromABrokenPayload, EndsWithItsCodeAndLeavesTheFolderAsItWas) {
  const BrokenLayoutCase& c = GetParam();
  UnattendedLaunch run(c.launcher());
  const std::string layout = run.WorkFile("share");
  DWORD exitCode = 0xdeadbeef;
  bool rootSeen = false;
  ASSERT_NO_FATAL_FAILURE(LayOutToTheEnd(run, layout, c.existsEmpty, &exitCode, &rootSeen));
  EXPECT_EQ(exitCode, kDamagedPayload);
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  EXPECT_FALSE(rootSeen || FolderExists(run.TempRoot()));
  EXPECT_EQ(run.LogLines(), Lines({})) << "nothing started";
  if (c.existsEmpty) {
    EXPECT_TRUE(FolderExists(layout)) << "the administrator's folder is gone";
    EXPECT_EQ(TreeBelow(layout), (std::set<std::string>{})) << "what was written stays";
  } else {
    EXPECT_FALSE(FolderExists(layout)) << "the folder the launcher made stays";
  }
  std::vector<std::string> log = run.LauncherLog();
  if (log.size() > 2) log.erase(log.begin(), log.end() - 2);
  EXPECT_EQ(log, Lines({c.error, "exit: 5 embedded file missing or damaged"}));
}

constexpr char kChecksumError[] =
    "error: Checksum is incorrect. Installation file may be corrupted.";
constexpr char kMissingError[] =
    "error: Cannot find binary resource. Installation file may be corrupted.";

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutFromABrokenPayload,
    testing::Values(
        BrokenLayoutCase{"DamagedIntoANewFolder", DamagedPayloadLauncher, false, kChecksumError},
        BrokenLayoutCase{"DamagedIntoAnEmptyFolder", DamagedPayloadLauncher, true, kChecksumError},
        BrokenLayoutCase{"MissingIntoANewFolder", MissingPayloadLauncher, false, kMissingError},
        BrokenLayoutCase{"MissingIntoAnEmptyFolder", MissingPayloadLauncher, true,
                         kMissingError}),
    test_support::CaseName());

TEST(Layout, AFolderThatHoldsAnythingIsRefusedAndNeverWrittenInto) {
  UnattendedLaunch run;
  const std::string layout = run.WorkFile("share");
  ASSERT_TRUE(CreateDirectoryA(layout.c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(layout + "\\notes.txt", "the administrator's"));
  ASSERT_TRUE(run.StartWith("/EXTRACT=" + layout + " /LOG={log}"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kRunTimeout, &exitCode));
  EXPECT_EQ(exitCode, kLayoutNotEmpty);
  EXPECT_EQ(TreeBelow(layout), (std::set<std::string>{"notes.txt"}));
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(layout + "\\notes.txt", &bytes) && bytes == "the administrator's");
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  const std::vector<std::string> log = run.LauncherLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2],
            "error: The layout folder exists and is not empty; nothing is written into it.");
  EXPECT_EQ(log.back(), "exit: 14 the layout folder is not empty");
}

TEST(Layout, TheSameLayoutTwiceIsRefusedTheSecondTimeAndChangesNothing) {
  UnattendedLaunch run;
  const std::string layout = run.WorkFile("share");
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.StartWith("/EXTRACT=" + layout));
  ASSERT_TRUE(run.WaitForEnd(kRunTimeout, &exitCode));
  ASSERT_EQ(exitCode, kDone);
  const std::set<std::string> first = TreeBelow(layout);

  ASSERT_TRUE(run.StartWith("/EXTRACT=" + layout));
  ASSERT_TRUE(run.WaitForEnd(kRunTimeout, &exitCode));
  EXPECT_EQ(exitCode, kLayoutNotEmpty);
  EXPECT_EQ(TreeBelow(layout), first);
  EXPECT_EQ(ExpandedDifferences(layout, end_to_end::DeliveredLauncher().distribution,
                                run.ListedFiles()),
            Lines({}));
}

// The box's lines after its "Exit codes" heading, without line ends.
std::vector<std::string> ExitCodeLines(const std::string& text) {
  const std::string heading = "Exit codes of an unattended run:";
  std::vector<std::string> lines;
  size_t at = text.find(heading);
  if (at == std::string::npos) return lines;
  std::istringstream in(text.substr(at + heading.size()));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Every exit code the README documents, in its order, each with the meaning
// the log's exit line gives it, and no other line.
TEST(Help, TheBoxListsEveryExitCodeWithItsMeaning) {
  UnattendedLaunch run;
  ASSERT_TRUE(run.StartWith("/?"));
  DialogSeen box = end_to_end::WaitForLauncherBox(run.ProcessId());
  ASSERT_TRUE(box.found);
  const std::vector<std::string> listed = ExitCodeLines(box.text);
  ClickButton(box.window, IDOK);
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, kDone);

  // The codes as the tests' list (the README's table) gives them, each with
  // the meaning of the launcher's one table.
  std::vector<std::string> expected;
  for (const test_support::NamedExitCode& named : test_support::kNamedExitCodes) {
    expected.push_back(std::to_string(named.code) + "\t" +
                       ExitCodeMeaning(static_cast<int>(named.code)));
  }
  EXPECT_EQ(listed, expected) << box.text;
}

TEST(Help, ListsTheSwitchesAndCodesInABoxAndStartsNothing) {
  for (const char* word : {"/?", "/HELP", "/help"}) {
    SCOPED_TRACE(word);
    UnattendedLaunch run;
    ASSERT_TRUE(run.StartWith(std::string(word) + " /S"));
    DialogSeen box = end_to_end::WaitForLauncherBox(run.ProcessId());
    ASSERT_TRUE(box.found);
    for (const char* part : {"/S", "/LOG=<file>", "/EXTRACT=<folder>", "--", "0\tdone",
                             "3\tanother launcher is running",
                             "13\tthe setup reported a failure",
                             "14\tthe layout folder is not empty",
                             "/SOURCE=<folder>",
                             "16\tVelandrisca is running: close it and run again",
                             "17\ta newer version is installed: nothing was changed"}) {
      EXPECT_NE(box.text.find(part), std::string::npos) << part << " in\n" << box.text;
    }
    EXPECT_TRUE(test_support::DialogsWithCaption(kWelcomeCaption).empty()) << "no dialog";
    ClickButton(box.window, IDOK);
    DWORD exitCode = 0xdeadbeef;
    ASSERT_TRUE(run.WaitForExit(15000, &exitCode));
    EXPECT_EQ(exitCode, kDone);
    EXPECT_EQ(run.LogLines(), Lines({})) << "nothing started";
    EXPECT_FALSE(FolderExists(run.TempRoot()));
  }
}

}  // namespace
}  // namespace unattended
