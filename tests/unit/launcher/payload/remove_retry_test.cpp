// The removal's waits, which cost real seconds: for InstallShield's
// self-deleter, and for a file or folder that a scanner holds for a moment.
// Kept apart so that they run alongside the other tests.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "launcher/payload/remove_tree.h"
#include "tests/support/case_name.h"
#include "tests/unit/launcher/payload/expanded_tree.h"
#include "tests/unit/launcher/payload/turkish_locale.h"

namespace remove_tests {
namespace {

using Paths = std::set<std::string>;

// A log of the removal's own, read back without the lines' time stamps.
class RemovalLog {
 public:
  explicit RemovalLog(const std::string& path) : path_(path) { opened_ = log_.Open(path.c_str()); }
  bool Opened() const { return opened_; }
  const StepLog* Get() const { return &log_; }

  std::vector<std::string> Lines() const {
    std::string text;
    test_support::ReadFileBytes(path_, &text);
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      // "2026-12-18 18:31:38 " before the step.
      lines.push_back(end - at > 20 ? text.substr(at + 20, end - at - 20) : text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

 private:
  std::string path_;
  StepLog log_;
  bool opened_ = false;
};

// --- A file or folder held for a moment, as a scanner does ---------------------

enum class Holding { kHeldOpen, kSharedAndDeleted, kRunning };

struct MomentCase {
  const char* name;
  Holding holding;
  const char* file;     // relative to the root
  const char* retried;  // the entry the log names, relative to the root
  DWORD error;          // what the first attempt met
};

void PrintTo(const MomentCase& c, std::ostream* os) { *os << c.name; }

const MomentCase kMomentCases[] = {
    {"a file held open is a sharing violation, removed on a retry", Holding::kHeldOpen,
     "disk1\\SETUP.INI", "disk1\\SETUP.INI", ERROR_SHARING_VIOLATION},
    {"a running program is access denied, removed on a retry", Holding::kRunning,
     "disk1\\SETUP.EXE", "disk1\\SETUP.EXE", ERROR_ACCESS_DENIED},
    {"a file deleted while held with delete sharing keeps its folder not empty, removed on a retry",
     Holding::kSharedAndDeleted, "disk3\\data3.cab", "disk3", ERROR_DIR_NOT_EMPTY},
};

constexpr DWORD kMomentMs = 1000;  // well inside the retries' 3 seconds

bool StartHolding(FileInUse& user, Holding holding, const std::string& file, DWORD ms) {
  switch (holding) {
    case Holding::kHeldOpen: return user.Hold(file, ms);
    case Holding::kSharedAndDeleted: return user.Share(file, ms);
    case Holding::kRunning: return user.Run(file, ms);
  }
  return false;
}

class HeldForAMomentTest : public ExpandedTree, public testing::WithParamInterface<MomentCase> {};

TEST_P(HeldForAMomentTest, IsRemovedOnARetryAndLoggedOnce) {
  const MomentCase& c = GetParam();
  ASSERT_TRUE(Expand());
  RemovalLog log(base_.Join("removal.log"));
  ASSERT_TRUE(log.Opened());
  FileInUse user;
  ASSERT_TRUE(StartHolding(user, c.holding, base_.Join(InRoot(c.file)), kMomentMs));

  EXPECT_TRUE(RemoveTree(top_, root_.c_str(), log.Get()));
  EXPECT_EQ(Remaining(base_.Path()), Paths{"removal.log"});
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "cleanup: " + base_.Join(InRoot(c.retried)) + " " +
                             (c.error == ERROR_DIR_NOT_EMPTY ? "was not empty" : "was in use") +
                             " (error " + std::to_string(c.error) + "); removed on a retry"});
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldForAMomentTest, testing::ValuesIn(kMomentCases),
                         test_support::CaseName());

// A hold that outlasts the retries is no scanner's: the removal gives up as
// it would have without them, and says so once.
TEST_F(ExpandedTree, AFileHeldLongerThanTheRetriesStaysWithItsFolders) {
  ASSERT_TRUE(Expand());
  RemovalLog log(base_.Join("removal.log"));
  ASSERT_TRUE(log.Opened());
  FileInUse user;
  ASSERT_TRUE(user.Hold(base_.Join(InRoot("disk1\\SETUP.INI")), 30000));

  EXPECT_FALSE(RemoveTree(top_, root_.c_str(), log.Get()));
  EXPECT_TRUE(user.Running());
  EXPECT_EQ(Remaining(base_.Path()), (Paths{"removal.log", InRoot(""), InRoot("disk1"),
                                            InRoot("disk1\\SETUP.INI")}));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{
                             "cleanup: " + base_.Join(InRoot("disk1\\SETUP.INI")) +
                             " was in use (error 32); it stays after the retries"});
}

// --- InstallShield's self-deleter ------------------------------------------------

class SelfDeleterTest : public ExpandedTree {};

TEST_F(SelfDeleterTest, StillRunningForThreeSecondsIsRemovedOnARetry) {
  ASSERT_TRUE(Expand());
  FileInUse selfDeleter;
  ASSERT_TRUE(selfDeleter.Run(base_.Join(InRoot("disk1\\_ISDEL.EXE")), 3000));

  EXPECT_TRUE(RemoveTree(top_, root_.c_str()));
  EXPECT_FALSE(selfDeleter.Running());
  EXPECT_EQ(Remaining(base_.Path()), Paths{});
}

// Under a Turkish locale "_ISDEL.EXE" and "_isdel.exe" differ for the
// locale's case folding; the self-deleter must be recognised all the same.
TEST_F(SelfDeleterTest, UnderATurkishLocaleStillRunningIsRemovedOnARetry) {
  ASSERT_TRUE(Expand());
  FileInUse selfDeleter;
  ASSERT_TRUE(selfDeleter.Run(base_.Join(InRoot("disk1\\_ISDEL.EXE")), 1500));
  TurkishThreadLocale turkish;
  ASSERT_TRUE(turkish.Set());

  EXPECT_TRUE(RemoveTree(top_, root_.c_str()));
  EXPECT_FALSE(selfDeleter.Running());
  EXPECT_EQ(Remaining(base_.Path()), Paths{});
}

TEST_F(SelfDeleterTest, StillRunningAfterTenRetriesStays) {
  ASSERT_TRUE(Expand());
  FileInUse selfDeleter;
  ASSERT_TRUE(selfDeleter.Run(base_.Join(InRoot("disk1\\_ISDEL.EXE")), 60000));

  EXPECT_FALSE(RemoveTree(top_, root_.c_str()));
  EXPECT_TRUE(selfDeleter.Running());
  EXPECT_EQ(Remaining(base_.Path()),
            (Paths{InRoot(""), InRoot("disk1"), InRoot("disk1\\_ISDEL.EXE")}));
}

}  // namespace
}  // namespace remove_tests
