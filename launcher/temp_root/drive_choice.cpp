#include "launcher/temp_root/drive_choice.h"

#include <windows.h>

#include "launcher/payload/carried_totals.h"
#include "launcher/start/system_library.h"

namespace {

// One cluster of slack is reserved per file: each file's last cluster is
// only partly used.
constexpr uint32_t kFileSlackCount = kDistributiveFileCount;
// The files themselves plus the headroom of the limits.
constexpr uint32_t kBaseNeed = kDistributiveByteCount + kDriveNeedHeadroom;
// The best drive found must exceed its need by more than this.
constexpr uint64_t kMinimumExcess = 0x100000u;
// The extended query tells no cluster size; take a common one.
constexpr uint64_t kAssumedClusterSize = 8192;

// The totals are within the carried limits (launcher/payload/carried_totals.h). For
// every cluster up to the largest carried one, the need and the ample
// threshold (need + kDriveAmpleMargin, the room above the need that makes a
// drive good enough to stop looking) stay below 2^32; larger clusters wrap,
// as the rule has always done.
static_assert(static_cast<uint64_t>(kFileSlackCount) * kLargestCarriedClusterSize + kBaseNeed +
                      kDriveAmpleMargin <=
                  0xFFFFFFFFull,
              "the drive need must not wrap in 32 bits for the largest carried cluster");

using GetDiskFreeSpaceExFunction = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                                 PULARGE_INTEGER);

bool QueryExtendedFreeSpace(const char* root, DriveSpace& record) {
  // Windows 95 before OSR2 has no GetDiskFreeSpaceExA, so it is looked up at
  // run time rather than imported.
  GetDiskFreeSpaceExFunction freeSpaceEx = nullptr;
  if (!SystemLibrary::Loaded("kernel32.dll").Find("GetDiskFreeSpaceExA", freeSpaceEx)) return false;
  ULARGE_INTEGER available, total, totalFree;
  if (!freeSpaceEx(root, &available, &total, &totalFree)) return false;
  record.freeBytes = available.QuadPart;
  record.clusterSize = kAssumedClusterSize;
  return true;
}

}  // namespace

void QueryClusterFreeSpace(const char* root, DriveSpace& record) {
  record = DriveSpace{};
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &totalClusters)) {
    return;
  }
  // In 64 bits: a large disk's free clusters times its cluster size passes 4 GiB.
  record.clusterSize = static_cast<uint64_t>(bytesPerSector) * sectorsPerCluster;
  record.freeBytes = static_cast<uint64_t>(freeClusters) * record.clusterSize;
}

void ProbeDriveSpaces(DriveSpace (&drives)[kDriveCount]) {
  for (int i = 0; i < kDriveCount; ++i) {
    drives[i] = DriveSpace{};
    char root[] = "X:\\";
    root[0] = static_cast<char>('A' + i);
    if (GetDriveTypeA(root) != DRIVE_FIXED) continue;
    if (!QueryExtendedFreeSpace(root, drives[i])) QueryClusterFreeSpace(root, drives[i]);
  }
}

int ChooseFromDriveSpaces(const DriveSpace (&drives)[kDriveCount]) {
  int best = -1;
  uint64_t bestExcess = 0;
  for (int i = 0; i < kDriveCount; ++i) {
    const DriveSpace& drive = drives[i];
    if (drive.freeBytes == 0) continue;
    // The need and the ample threshold are 32-bit sums: a cluster size whose
    // low 32 bits are large wraps them, and the rule keeps that arithmetic.
    uint32_t need = kFileSlackCount * static_cast<uint32_t>(drive.clusterSize) + kBaseNeed;
    if (drive.freeBytes <= need) continue;
    uint64_t excess = drive.freeBytes - need;
    uint32_t ampleThreshold = need + kDriveAmpleMargin;
    if (excess > ampleThreshold) return i;
    if (excess > bestExcess) {
      best = i;
      bestExcess = excess;
    }
  }
  return bestExcess > kMinimumExcess ? best : -1;
}

bool DriveHasRoom(const char* root) {
  DriveSpace drives[kDriveCount] = {};
  if (!QueryExtendedFreeSpace(root, drives[0])) QueryClusterFreeSpace(root, drives[0]);
  // The one drive, judged by the rule that chooses among all of them.
  return ChooseFromDriveSpaces(drives) == 0;
}

int ChooseTempDrive() {
  DriveSpace drives[kDriveCount];
  ProbeDriveSpaces(drives);
  return ChooseFromDriveSpaces(drives);
}
