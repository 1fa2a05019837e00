#pragma once
// Probing helpers of the drive tests that run in a prefix with tmpfs drives.
#include <windows.h>

#include <string.h>

#include "launcher/temp_root/drive_choice.h"

namespace drive_tests {

constexpr uint64_t kMiB = 1048576;
constexpr uint64_t kGiB = 1024 * kMiB;

// Probes into records filled with 0xbd first, so a record the probe forgot to
// clear shows.
inline void ProbeOverSentinels(DriveSpace (&drives)[kDriveCount]) {
  memset(drives, 0xbd, sizeof drives);
  ProbeDriveSpaces(drives);
}

inline UINT DriveType(char letter) {
  char root[] = "X:\\";
  root[0] = letter;
  return GetDriveTypeA(root);
}

inline bool IsZero(const DriveSpace& d) { return d.freeBytes == 0 && d.clusterSize == 0; }

}  // namespace drive_tests
