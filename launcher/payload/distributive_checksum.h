#pragma once
// The checksum that the manifest stores for every embedded file. Compiled
// into the launcher and into the host packer from this one source.
#include <stddef.h>
#include <stdint.h>

// Sum of the bytes, each shifted left by a counter that advances by 13 after
// an odd running sum and by 7 after an even one (taken mod 16 before use).
// Takes the fastest of the ways below that this processor and system run.
uint32_t DistributiveChecksum(const void* bytes, size_t count);

// The rule byte by byte, as stated: the reference the faster ways must equal.
uint32_t DistributiveChecksumByRule(const void* bytes, size_t count);

// Whole 16-byte blocks at a time in plain integer code (any i686).
uint32_t DistributiveChecksumByBlocks(const void* bytes, size_t count);

// True when the processor has SSE2 and the system saves its registers
// (checked once, at run time). Only then may the wide way be called.
bool WideChecksumAvailable();

// The blocks summed column by column in SSE2 registers.
uint32_t DistributiveChecksumByWideBlocks(const void* bytes, size_t count);
