#pragma once
// Choice of the local hard disk that receives the temporary folder.
#include <stdint.h>

struct DriveSpace {
  uint64_t freeBytes;    // free space usable by the caller
  uint64_t clusterSize;  // allocation unit in bytes
};

constexpr int kDriveCount = 26;  // A: .. Z:

// Probes every fixed drive and chooses one: a drive index 0 (A:) .. 25 (Z:),
// or -1 when none has room.
int ChooseTempDrive();

// Whether the drive of this root (C:\ or a share's \\server\share\ root) has
// room for the distribution by the rule ChooseTempDrive applies to each.
bool DriveHasRoom(const char* root);

// The two halves of ChooseTempDrive, apart so the choice can be tested.
void ProbeDriveSpaces(DriveSpace (&drives)[kDriveCount]);
int ChooseFromDriveSpaces(const DriveSpace (&drives)[kDriveCount]);

// The older free-space query, which every kernel has: the record from its
// cluster counts, or all zero when the query fails. The probe falls back to it
// when GetDiskFreeSpaceExA is missing or fails.
void QueryClusterFreeSpace(const char* root, DriveSpace& record);
