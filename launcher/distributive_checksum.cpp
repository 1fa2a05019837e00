#include "launcher/distributive_checksum.h"

uint32_t DistributiveChecksum(const void* bytes, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  uint32_t sum = 0;
  uint32_t shift = 0;
  for (size_t i = 0; i < count; ++i) {
    shift %= 16;
    sum += static_cast<uint32_t>(p[i]) << shift;
    shift += (sum & 1) ? 13 : 7;
  }
  return sum;
}
