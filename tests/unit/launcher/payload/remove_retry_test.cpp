// The waits for InstallShield's self-deleter, which cost real seconds: kept
// apart so that they run alongside the other tests.
#include <gtest/gtest.h>

#include "launcher/payload/remove_tree.h"
#include "tests/unit/launcher/payload/expanded_tree.h"
#include "tests/unit/launcher/payload/turkish_locale.h"

namespace remove_tests {
namespace {

using Paths = std::set<std::string>;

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
