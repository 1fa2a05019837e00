#pragma once
// The largest distribution the launcher can carry. The packer refuses a
// listing above these figures, and the launcher's own arithmetic asserts them
// against the generated totals, so a launcher for a larger distribution
// cannot be built.
//
// Why these figures:
// - The progress position divides with MulDiv, which takes int: the byte
//   total must stay below 2^31.
// - The drive need (one cluster per file + bytes + 1 MiB) and the ample
//   threshold (need + 96 MiB) are 32-bit sums, and the cluster can be as
//   large as 64 KiB when the older free-space query answers; 32,768 files x
//   64 KiB + 1 GiB + 97 MiB is about 3.1 GiB, below 2^32.
// - The files are resources of the launcher's own image, which Windows maps
//   whole and contiguously into the process. On the NT family the image and
//   the system libraries share the 2 GB user address space (images of about
//   1.8 GB are the most that load); on the 9x family the private arena is
//   4 MB .. 2 GB (the system libraries sit in the shared arena above), but
//   it runs an image from the file cache only when its sections are 4 KiB-
//   aligned in the file (this one's are 512-byte aligned), so the pages go
//   to swap-backed memory and the whole image must fit in free memory and
//   swap. 1 GiB leaves room for both, with the loader's own needs.
#include <stdint.h>

// 1 GiB of file bytes in all.
constexpr uint32_t kMaxDistributiveBytes = 0x40000000u;
// 32,768 files in all.
constexpr uint32_t kMaxDistributiveFiles = 0x8000u;
// Resource ids of the embedded files start here and must stay 16-bit.
constexpr uint32_t kFirstDistributiveResourceId = 1024;
// The largest allocation unit the free-space rule is sized for: 64 KiB, the
// largest cluster of FAT16, FAT32 and NTFS as these systems format them.
constexpr uint32_t kLargestCarriedClusterSize = 0x10000u;
// The headroom and the ample margin of the free-space rule.
constexpr uint32_t kDriveNeedHeadroom = 0x100000u;
constexpr uint32_t kDriveAmpleMargin = 0x6000000u;

static_assert(kFirstDistributiveResourceId + kMaxDistributiveFiles - 1 <= 0xFFFFu,
              "every file needs a 16-bit resource id");
static_assert(kMaxDistributiveBytes <= 0x7FFFFFFFu, "MulDiv takes int");
static_assert(static_cast<uint64_t>(kMaxDistributiveFiles) * kLargestCarriedClusterSize +
                      kMaxDistributiveBytes + kDriveNeedHeadroom + kDriveAmpleMargin <=
                  0xFFFFFFFFull,
              "the drive need and the ample threshold must not wrap in 32 bits");
