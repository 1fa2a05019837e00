// Runs in a prefix whose only fixed drive is C: with 5 MB; A: (floppy),
// D: (CD-ROM) and E: (network) have 1 GB each (see small_fixed_drive.sh).
#include <gtest/gtest.h>

#include "tests/unit/launcher/temp_root/probe_records.h"

namespace {

using namespace drive_tests;

TEST(SmallFixedDrive, TheDrivesAreAsPrepared) {
  EXPECT_EQ(DriveType('C'), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(DriveType('A'), static_cast<UINT>(DRIVE_REMOVABLE));
  EXPECT_EQ(DriveType('D'), static_cast<UINT>(DRIVE_CDROM));
  EXPECT_EQ(DriveType('E'), static_cast<UINT>(DRIVE_REMOTE));
  EXPECT_EQ(DriveType('Z'), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  // The other kinds have room that would make a fixed drive ample.
  for (const char* root : {"A:\\", "D:\\", "E:\\"}) {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    ASSERT_TRUE(GetDiskFreeSpaceExA(root, &available, &total, &totalFree)) << root;
    EXPECT_EQ(available.QuadPart, kGiB) << root;
  }
}

TEST(SmallFixedDrive, OnlyTheFixedDriveIsProbed) {
  DriveSpace drives[kDriveCount];
  ProbeOverSentinels(drives);
  EXPECT_LE(drives[2].freeBytes, 5 * kMiB);
  EXPECT_GT(drives[2].freeBytes, 4 * kMiB);
  EXPECT_EQ(drives[2].clusterSize, 8192u);
  for (int i = 0; i < kDriveCount; ++i) {
    if (i != 2) EXPECT_TRUE(IsZero(drives[i])) << "drive " << char('A' + i);
  }
}

TEST(SmallFixedDrive, NoDriveIsChosen) { EXPECT_EQ(ChooseTempDrive(), -1); }

}  // namespace
