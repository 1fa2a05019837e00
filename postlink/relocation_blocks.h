#pragma once
// The base-relocation blocks of an image: each names a 4 KiB page (its RVA)
// and holds 16-bit entries, a type in the top 4 bits and the offset in the
// page below. Read from the bytes at a file offset, bounded by the
// directory's size.
#include <stdint.h>

#include <string>
#include <vector>

#include "postlink/image_bytes.h"

struct RelocationEntry {
  uint32_t rva;   // the place the loader adds the image's move to
  uint32_t type;  // 0 pads a block to a 4-byte end; 3 (HIGHLOW) adds to 32 bits
};

// True when [offset, offset + size) is a sequence of whole blocks; fills
// *entries (padding entries left out). On false, *why says what is wrong.
bool ReadRelocationBlocks(const ImageBytes& bytes, uint32_t offset, uint32_t size,
                          std::vector<RelocationEntry>* entries, std::string* why);
