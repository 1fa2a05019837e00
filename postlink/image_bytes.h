#pragma once
// A linked image's bytes, read and written as little-endian fields at file
// offsets. Every access is checked against the file's size: a header field
// that points outside the file makes the access fail, never read or write
// past the end.
#include <stddef.h>
#include <stdint.h>

#include <vector>

using ImageBytes = std::vector<unsigned char>;

// True when [offset, offset + count) lies inside the bytes.
inline bool Holds(const ImageBytes& bytes, uint64_t offset, uint64_t count) {
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

inline bool ReadU16(const ImageBytes& bytes, uint64_t offset, uint32_t* value) {
  if (!Holds(bytes, offset, 2)) return false;
  *value = bytes[offset] | bytes[offset + 1] << 8;
  return true;
}

inline bool ReadU32(const ImageBytes& bytes, uint64_t offset, uint32_t* value) {
  if (!Holds(bytes, offset, 4)) return false;
  *value = bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
  return true;
}

// Writes go only where the headers were read from, so they are checked the
// same way and a false is a fault of the caller, not of the file.
inline bool WriteU16(ImageBytes* bytes, uint64_t offset, uint32_t value) {
  if (!Holds(*bytes, offset, 2)) return false;
  (*bytes)[offset] = static_cast<unsigned char>(value);
  (*bytes)[offset + 1] = static_cast<unsigned char>(value >> 8);
  return true;
}

inline bool WriteU32(ImageBytes* bytes, uint64_t offset, uint32_t value) {
  if (!Holds(*bytes, offset, 4)) return false;
  for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<unsigned char>(value >> (8 * i));
  return true;
}
