// The progress bar position for the expansion counters.
#include <gtest/gtest.h>

#include "launcher/interactive/progress_callback.h"

namespace {

struct PositionCase {
  const char* name;
  ExpandProgress progress;
  unsigned expected;
};

const PositionCase kPositionCases[] = {
    {"nothing expanded is 0", {0, 0}, 0},
    {"all 18 files and 4,495,115 bytes is 10000", {18, 4495115}, 10000},
    {"9 of 18 files and no bytes is 2500", {9, 0}, 2500},
    {"no files but every byte is 5000 (rounded down from 5000.5)", {0, 4495115}, 5000},
    {"the first file (417 bytes) rounds each fraction to nearest: 279", {1, 417}, 279},
    {"before the last file (17 files, 4,335,245 bytes) is 9544", {17, 4335245}, 9544},
};

TEST(ProgressPosition, IsTheMeanOfTheFileAndByteFractions) {
  for (const auto& c : kPositionCases) {
    EXPECT_EQ(ProgressPosition(c.progress), c.expected) << c.name;
  }
}

}  // namespace
