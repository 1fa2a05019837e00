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

// The two halves of ChooseTempDrive, apart so the choice can be tested.
void ProbeDriveSpaces(DriveSpace (&drives)[kDriveCount]);
int ChooseFromDriveSpaces(const DriveSpace (&drives)[kDriveCount]);
