#include "postlink/image_checksum.h"

uint32_t ImageChecksum(const ImageBytes& bytes, uint32_t checksumOffset) {
  // The field's own four bytes count as zero, whatever they hold now.
  auto byteAt = [&](size_t at) -> uint32_t {
    if (at >= bytes.size() || (at >= checksumOffset && at - checksumOffset < 4)) return 0;
    return bytes[at];
  };
  uint32_t sum = 0;
  for (size_t at = 0; at < bytes.size(); at += 2) {
    sum += byteAt(at) | byteAt(at + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + static_cast<uint32_t>(bytes.size());
}
