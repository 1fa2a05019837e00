// Runs in a prefix whose drives are C: 50 MB, D: 300 MB and F: 8 GB, all
// fixed (see two_fixed_drives.sh).
#include <gtest/gtest.h>

#include "tests/unit/launcher/temp_root/probe_records.h"

namespace {

using namespace drive_tests;

TEST(TwoFixedDrives, EveryFixedDriveIsProbed) {
  DriveSpace drives[kDriveCount];
  ProbeOverSentinels(drives);
  EXPECT_LE(drives[2].freeBytes, 50 * kMiB);
  EXPECT_GT(drives[2].freeBytes, 49 * kMiB);
  EXPECT_EQ(drives[3].freeBytes, 300 * kMiB);
  EXPECT_EQ(drives[5].freeBytes, 8 * kGiB);
  for (int i : {2, 3, 5}) EXPECT_EQ(drives[i].clusterSize, 8192u) << "drive " << char('A' + i);
  for (int i = 0; i < kDriveCount; ++i) {
    if (i != 2 && i != 3 && i != 5) EXPECT_TRUE(IsZero(drives[i])) << "drive " << char('A' + i);
  }
}

TEST(TwoFixedDrives, TheFirstAmpleDriveIsChosen) {
  // C: is not ample, D: is, and the scan stops there before the larger F:.
  EXPECT_EQ(ChooseTempDrive(), 3);
}

TEST(TwoFixedDrives, ClusterQueryCountsPast4GiB) {
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceA("F:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters,
                                &totalClusters));
  DriveSpace record;
  memset(&record, 0xbd, sizeof record);
  QueryClusterFreeSpace("F:\\", record);
  EXPECT_EQ(record.clusterSize, uint64_t{sectorsPerCluster} * bytesPerSector);
  // The empty 8 GB drive, in bytes: past what 32 bits count.
  EXPECT_EQ(record.freeBytes, 8 * kGiB);
}

TEST(TwoFixedDrives, ClusterQueryOfAMissingDriveLeavesZero) {
  DriveSpace record;
  memset(&record, 0xbd, sizeof record);
  QueryClusterFreeSpace("Q:\\", record);
  EXPECT_TRUE(IsZero(record));
}

}  // namespace
