// MirvoDst.exe started several times at once, as a double-click that lands
// twice does: exactly one welcome dialog opens, the other launchers end
// silently once it is up and in front, and one setup runs.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/window_order.h"
#include "tests/system/end_to_end/launcher_run.h"

namespace end_to_end {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;
constexpr DWORD kSettleTimeout = 30000;

struct RaceCase {
  const char* name;
  int launchers;
  DWORD gapMs;      // between one start and the next
  // Without a guard two dialogs opened in about one start of five: 21 rounds
  // find such a fault with a probability of 1 - 0.8^21 > 99%.
  int rounds;
  bool wholeSetup;  // the one dialog runs its setup to the end; otherwise it is cancelled
};

const RaceCase kRaces[] = {
    {"two started at once", 2, 0, 21, false},
    {"two started 50 ms apart", 2, 50, 1, false},
    {"two started 300 ms apart", 2, 300, 1, false},
    {"five started at once, then a whole setup", 5, 0, 1, true},
};

struct Settled {
  bool settled = false;
  size_t winner = 0;  // the launcher whose dialog is open
  HWND dialog = nullptr;
  std::vector<HWND> dialogs;
  int running = 0;
};

// Waits until one welcome dialog of these launchers is open and every other
// launcher has ended.
Settled WaitUntilOneDialogIsLeft(const std::vector<std::unique_ptr<ChildProcess>>& launchers) {
  Settled state;
  const DWORD start = GetTickCount();
  for (;;) {
    state.dialogs = DialogsWithCaption(kWelcomeCaption);
    state.running = 0;
    for (const auto& launcher : launchers)
      if (WaitForSingleObject(launcher->Handle(), 0) == WAIT_TIMEOUT) ++state.running;
    if (state.dialogs.size() == 1 && state.running == 1) {
      DWORD owner = 0;
      GetWindowThreadProcessId(state.dialogs[0], &owner);
      for (size_t i = 0; i < launchers.size(); ++i) {
        if (launchers[i]->Id() != owner) continue;
        state.settled = true;
        state.winner = i;
        state.dialog = state.dialogs[0];
        return state;
      }
    }
    if (GetTickCount() - start > kSettleTimeout) return state;
    Sleep(20);
  }
}

void RunRace(const RaceCase& race, int round) {
  SCOPED_TRACE(std::string(race.name) + ", round " + std::to_string(round + 1));
  LauncherRun run;  // the stand-ins' state and no temporary root left from before
  std::vector<std::unique_ptr<ChildProcess>> launchers;
  for (int i = 0; i < race.launchers; ++i) {
    if (i > 0 && race.gapMs > 0) Sleep(race.gapMs);
    launchers.emplace_back(new ChildProcess);
    ASSERT_TRUE(launchers.back()->Start(DeliveredLauncher().launcher));
  }

  Settled state = WaitUntilOneDialogIsLeft(launchers);
  ASSERT_TRUE(state.settled) << state.dialogs.size() << " welcome dialogs, " << state.running
                             << " launchers still running";
  for (size_t i = 0; i < launchers.size(); ++i) {
    if (i == state.winner) continue;
    DWORD exitCode = 0xdeadbeef;
    GetExitCodeProcess(launchers[i]->Handle(), &exitCode);
    EXPECT_EQ(exitCode, 0u) << "launcher " << i;
  }
  EXPECT_EQ(DialogsWithCaption(kLauncherCaption), std::vector<HWND>{}) << "no message shown";
  EXPECT_TRUE(ComesToTheFront(state.dialog)) << "the one dialog is in front";

  ChildProcess& winner = *launchers[state.winner];
  DWORD exitCode = 0xdeadbeef;
  if (!race.wholeSetup) {
    ClickButton(state.dialog, IDCANCEL);
    ASSERT_TRUE(winner.Wait(15000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(FolderExists(run.TempRoot()));
    EXPECT_EQ(run.LogLinesStartingWith("setup:"), std::vector<std::string>{});
    return;
  }
  ClickButton(state.dialog, IDOK);
  ASSERT_TRUE(winner.Wait(kSetupTimeout, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(run.LogLinesStartingWith("setup: started").size(), 1u) << "one setup";
  EXPECT_EQ(run.LogLinesStartingWith("engine: _").size(), 5u) << "its five exports, once each";
  ASSERT_FALSE(run.LogLines().empty());
  EXPECT_EQ(run.LogLines().back(), "engine: finished");
  EXPECT_FALSE(FolderExists(run.TempRoot()));
}

TEST(StartRace, OneDialogOpensAndTheOtherLaunchersEndSilently) {
  for (const RaceCase& race : kRaces) {
    for (int round = 0; round < race.rounds; ++round) {
      RunRace(race, round);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace end_to_end
