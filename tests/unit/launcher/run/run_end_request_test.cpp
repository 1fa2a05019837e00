// The run's answer to a request to end, driven through a mode of the test's
// own: whenever the request arrives before the setup starts (during the
// expansion, or after its last file), the run ends with 10, starts nothing
// and removes every file it wrote. After the last file the whole root goes;
// a stop halfway keeps the folders whose files were never all written (the
// removal walks the manifest, and the next run's clearing takes them). A
// posted message cannot be timed to land between the last file and the
// setup's start; a mode that reports the request there reaches that branch
// every time.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "launcher/run/launcher_run.h"
#include "launcher/temp_root/temp_root.h"
#include "tests/support/case_name.h"
#include "tests/support/data_file_module.h"
#include "tests/support/exit_codes.h"
#include "tests/support/temp_folder.h"
#include "tests/system/end_to_end/launcher_run.h"

namespace {

struct EndRequestCase {
  const char* name;
  // Progress says go on this many times, then stops the expansion (-1:
  // never stops it).
  int progressCalls;
  // What EndRequested answers once the files step is over.
  bool requestAfterFiles;
  // Whether the root itself is gone afterwards.
  bool rootRemoved;
};

void PrintTo(const EndRequestCase& row, std::ostream* out) { *out << row.name; }

// A mode with nobody there whose request to end is the test's to give.
class ScriptedMode final : public RunMode {
 public:
  explicit ScriptedMode(const EndRequestCase& script) : script_(script) {}

  int Begin(RunState&) override { return kExitDone; }
  bool TakeTurn(RunState&) override { return true; }
  int FilesStep(RunState& state, LauncherError*) override {
    return PrepareFiles(state, *this, nullptr);
  }
  int Ask(HWND, const LauncherQuestion& question) override { return question.silentAnswer; }
  void ShowError(HWND, LauncherError error, const char*) override { shown_.push_back(error); }
  void ExpansionStarts() override {}
  BOOL Progress(ExpandProgress*) override {
    if (script_.progressCalls < 0) return TRUE;
    return calls_++ < script_.progressCalls ? TRUE : FALSE;
  }
  void ExpansionEnds() override {}
  bool EndRequested() override {
    ++endQuestions_;
    return script_.requestAfterFiles;
  }

  const std::vector<LauncherError>& Shown() const { return shown_; }
  int EndQuestions() const { return endQuestions_; }

 private:
  const EndRequestCase& script_;
  int calls_ = 0;
  int endQuestions_ = 0;
  std::vector<LauncherError> shown_;
};

class EndRequestedRun : public testing::TestWithParam<EndRequestCase> {};

TEST_P(EndRequestedRun, EndsWithTenStartsNothingAndRemovesWhatItWrote) {
  end_to_end::LauncherRun environment;  // the stand-ins' state, for a setup that must not run
  test_support::DataFileModule launcher(end_to_end::DeliveredLauncher().launcher);
  ASSERT_NE(launcher.Get(), nullptr);

  RunState state;
  state.module = launcher.Get();
  const std::string log = environment.WorkFile("run.log");
  ASSERT_TRUE(state.log.Open(log.c_str()));
  ScriptedMode mode(GetParam());

  EXPECT_EQ(static_cast<DWORD>(RunLauncher(state, mode)), test_support::exit_codes::kInterrupted);

  EXPECT_TRUE(mode.Shown().empty()) << "a request to end is no error to show";
  // Whichever drive the files step chose, no file of the launcher's stays.
  for (int drive = 2; drive < 26; ++drive) {
    char root[kTempRootLength + 1];
    FormatTempRoot(drive, root);
    if (!test_support::FolderExists(root)) continue;
    EXPECT_FALSE(GetParam().rootRemoved) << root << " stays";
    for (const std::string& entry : test_support::TreeBelow(root)) {
      EXPECT_TRUE(test_support::FolderExists(std::string(root) + "\\" + entry))
          << entry << " was written and stays";
    }
    test_support::RemoveFolderTree(root);
  }
  std::string text;
  ASSERT_TRUE(test_support::ReadFileBytes(log, &text));
  EXPECT_EQ(text.find("setup: started"), std::string::npos) << text;
  EXPECT_NE(text.find("exit: 10 "), std::string::npos) << text;
  EXPECT_TRUE(environment.LogLinesStartingWith("setup:").empty()) << "the stand-in setup ran";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EndRequestedRun,
    testing::Values(EndRequestCase{"during the expansion, after a few files", 4, true, false},
                    EndRequestCase{"after the last file, before the setup", -1, true, true}),
    test_support::CaseName());

}  // namespace
