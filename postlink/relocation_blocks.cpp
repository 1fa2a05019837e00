#include "postlink/relocation_blocks.h"

namespace {

constexpr uint32_t kBlockHeaderSize = 8;  // page RVA, block size
constexpr uint32_t kAbsolute = 0;         // padding: the loader skips it

}  // namespace

bool ReadRelocationBlocks(const ImageBytes& bytes, uint32_t offset, uint32_t size,
                          std::vector<RelocationEntry>* entries, std::string* why) {
  if (!Holds(bytes, offset, size)) {
    *why = "the base relocations run past the end of the file";
    return false;
  }
  for (uint32_t at = offset, end = offset + size; at < end;) {
    uint32_t page = 0, blockSize = 0;
    if (end - at < kBlockHeaderSize || !ReadU32(bytes, at, &page) ||
        !ReadU32(bytes, at + 4, &blockSize) || blockSize < kBlockHeaderSize ||
        blockSize % 2 != 0 || blockSize > end - at) {
      *why = "a base-relocation block does not fit the directory";
      return false;
    }
    for (uint32_t entry = at + kBlockHeaderSize; entry < at + blockSize; entry += 2) {
      uint32_t value = 0;
      ReadU16(bytes, entry, &value);
      if ((value >> 12) != kAbsolute) entries->push_back({page + (value & 0xFFF), value >> 12});
    }
    at += blockSize;
  }
  return true;
}
