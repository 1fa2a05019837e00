// Reading a file's fixed version: every refusal leaves zeros and no block
// behind.
#include <gtest/gtest.h>

#include <malloc.h>
#include <stdlib.h>

#include <ostream>
#include <string>

#include "extension/comctl/file_version.h"
#include "tests/support/process_tools.h"

namespace {

// Blocks in use on the runtime's heap, where the version block is taken from.
// The system's version functions use the process heap, not this one.
size_t UsedRuntimeBlocks() {
  _HEAPINFO entry{};
  size_t used = 0;
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) ++used;
  return used;
}

using test_support::BuildPath;

std::string Fake(const char* name) {
  return BuildPath(std::string("tests/unit/extension/comctl/fakes/comctl_") + name + ".dll");
}

struct VersionCase {
  const char* name;
  const char* file;  // a fake's name, or nullptr for a file that does not exist
  bool ok;
  DWORD high;
  DWORD low;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class FileVersionPairTest : public testing::TestWithParam<VersionCase> {};

TEST_P(FileVersionPairTest, ReadsOrRefusesWithZerosAndGivesTheBlockBack) {
  const VersionCase& c = GetParam();
  std::string path = c.file ? Fake(c.file) : BuildPath("tests/unit/extension/comctl/fakes/absent.dll");
  constexpr int kRounds = 20;
  FileVersionPair pairs[kRounds];
  bool results[kRounds];
  // Nothing else touches the runtime's heap between the two counts.
  size_t usedBefore = UsedRuntimeBlocks();
  for (int round = 0; round < kRounds; ++round) {
    pairs[round] = {0xdeadbeef, 0xdeadbeef};
    results[round] = GetFileVersionPair(path.c_str(), &pairs[round]);
  }
  size_t usedAfter = UsedRuntimeBlocks();
  EXPECT_EQ(usedAfter, usedBefore);
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EQ(results[round], c.ok);
    EXPECT_EQ(pairs[round].high, c.high);
    EXPECT_EQ(pairs[round].low, c.low);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileVersionPairTest,
    testing::Values(
        VersionCase{"Version471IsHigh0x40047", "471", true, 0x40047, 3110u << 16},
        VersionCase{"LowHalfComesThroughWhole", "471max", true, 0x40047, 0xFFFFFFFF},
        VersionCase{"Version472IsHigh0x40048", "472", true, 0x40048, 3110u << 16},
        VersionCase{"Version580IsHigh0x50050", "580", true, 0x50050, 2600u << 16},
        VersionCase{"Major32768SetsTheTopBit", "32768", true, 0x80000000, 0},
        VersionCase{"NoVersionResourceIsSizeZero", "noversion", false, 0, 0},
        VersionCase{"RootShorterThan16BytesIsRefused", "shortroot", false, 0, 0},
        VersionCase{"MissingFileIsSizeZero", nullptr, false, 0, 0}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

TEST(FileVersionPair, HeapCountSeesABlockThatIsKept) {
  static void* volatile kept;
  size_t usedBefore = UsedRuntimeBlocks();
  kept = malloc(2048);
  size_t usedWithBlock = UsedRuntimeBlocks();
  free(kept);
  EXPECT_EQ(usedWithBlock, usedBefore + 1);
}

TEST(FileVersionPair, NullOrEmptyNameGivesZeros) {
  FileVersionPair pair{0xdeadbeef, 0xdeadbeef};
  EXPECT_FALSE(GetFileVersionPair(nullptr, &pair));
  EXPECT_EQ(pair.high, 0u);
  EXPECT_EQ(pair.low, 0u);

  pair = {0xdeadbeef, 0xdeadbeef};
  EXPECT_FALSE(GetFileVersionPair("", &pair));
  EXPECT_EQ(pair.high, 0u);
  EXPECT_EQ(pair.low, 0u);
}

TEST(FileVersionPair, NullPairIsRefusedForAReadableFile) {
  size_t usedBefore = UsedRuntimeBlocks();
  bool result = GetFileVersionPair(Fake("580").c_str(), nullptr);
  EXPECT_EQ(UsedRuntimeBlocks(), usedBefore);
  EXPECT_FALSE(result);
}

}  // namespace
