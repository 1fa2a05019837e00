#pragma once
// The checksum that the manifest stores for every embedded file. Compiled
// into the launcher and into the host packer from this one source.
#include <stddef.h>
#include <stdint.h>

// Sum of the bytes, each shifted left by a counter that advances by 13 after
// an odd running sum and by 7 after an even one (taken mod 16 before use).
uint32_t DistributiveChecksum(const void* bytes, size_t count);
