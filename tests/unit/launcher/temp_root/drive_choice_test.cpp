// The choice of the temporary drive over hand-made free-space records.
#include <gtest/gtest.h>


#include <initializer_list>
#include <ostream>
#include <string>

#include "distributive_totals.h"
#include "launcher/temp_root/drive_choice.h"
#include "tests/support/case_name.h"

namespace {

constexpr int kC = 2, kD = 3, kE = 4;
constexpr uint64_t kMiB = 1048576;
constexpr uint64_t kGiB = 1024 * kMiB;
// 18 clusters of 8 KiB plus the 4,495,115 bytes of the files plus 1 MiB.
constexpr uint64_t kNeed8K = 5691147;
constexpr uint64_t kNeed4K = 5617419;
static_assert(kDistributiveFileCount == 18 && kDistributiveByteCount == 4495115,
              "the cases are worked out for the 18 files of 4,495,115 bytes");

struct Drive {
  int index;
  uint64_t freeBytes;
  uint64_t clusterSize;
};

struct ChoiceCase {
  const char* name;
  std::initializer_list<Drive> drives;
  int expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const ChoiceCase kChoiceCases[] = {
    {"no drive with free space gives none", {}, -1},
    {"exactly need plus 1 MiB is not above the minimum excess",
     {{kC, kNeed8K + kMiB, 8192}}, -1},
    {"one byte more than need plus 1 MiB is enough", {{kC, kNeed8K + kMiB + 1, 8192}}, kC},
    {"free space equal to the need is skipped", {{kC, kNeed8K, 8192}}, -1},
    {"the need grows with the cluster size: 4 KiB clusters",
     {{kC, kNeed4K + kMiB + 1, 4096}}, kC},
    {"the same space with 8 KiB clusters is not enough", {{kC, kNeed4K + kMiB + 1, 8192}}, -1},
    {"C: 50 MB is not ample, so D: 300 MB is taken",
     {{kC, 50000000, 8192}, {kD, 300000000, 8192}}, kD},
    {"the first ample drive wins over a later, larger one",
     {{kC, 50000000, 8192}, {kD, 300000000, 8192}, {kE, 2000000000, 8192}}, kD},
    {"C: and D: both ample: C:", {{kC, 300000000, 8192}, {kD, 900000000, 8192}}, kC},
    {"ample means excess above need plus 96 MiB: exactly that is not ample",
     {{kC, 2 * kNeed8K + 0x6000000, 8192}, {kD, 2 * kNeed8K + 0x6000000 + 1, 8192}}, kD},
    {"without an ample drive the largest excess wins",
     {{kC, 20000000, 8192}, {kD, 50000000, 8192}, {kE, 30000000, 8192}}, kD},
    {"an equal excess keeps the earlier drive",
     {{kC, 40000000, 8192}, {kD, 40000000, 8192}}, kC},
    {"an equal excess from different cluster sizes keeps the earlier drive",
     {{kC, 40000000, 4096}, {kD, 40000000 + 18 * 4096, 8192}}, kC},
    {"A: and Z: take part like any other drive",
     {{0, 20000000, 8192}, {25, 30000000, 8192}}, 25},
    {"free space just beyond 4 GiB is ample, not its low 32 bits",
     {{kC, 4 * kGiB + 1000, 8192}}, kC},
    {"an excess of 4 GiB plus one byte is ample, not one byte",
     {{kC, kNeed8K + 4 * kGiB + 1, 8192}}, kC},
    {"free space beyond 4 GiB against a need near 4 GiB",
     {{kC, 4 * kGiB + 2000000, 0x5550A163}, {kD, 4 * kGiB + 1000000, 0x5550A163}}, kC},
    {"only the low 32 bits of the cluster size count",
     {{kC, kNeed8K + kMiB + 1, 0x100002000ull}}, kC},
    {"a cluster size of 0xFFFFFFFF wraps the need to 5,543,673",
     {{kC, 5543673 + kMiB + 1, 0xFFFFFFFFull}}, kC},
    // 0x5550A163 makes the need 0xFFFFF001; need plus 96 MiB wraps to
    // 0x5FFF001, so 200 MiB of excess on C: is ample and the scan stops.
    {"a need near 4 GiB wraps the ample threshold",
     {{kC, 0xFFFFF001ull + 200 * kMiB, 0x5550A163}, {kD, 900000000, 8192}}, kC},
};

class ChooseFromDriveSpacesTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseFromDriveSpacesTest, ChoosesTheExpectedDrive) {
  DriveSpace drives[kDriveCount] = {};
  for (const Drive& d : GetParam().drives) drives[d.index] = DriveSpace{d.freeBytes, d.clusterSize};
  EXPECT_EQ(ChooseFromDriveSpaces(drives), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChooseFromDriveSpacesTest, testing::ValuesIn(kChoiceCases),
                         test_support::CaseName());

}  // namespace
