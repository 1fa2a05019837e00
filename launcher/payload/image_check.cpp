#include "launcher/payload/image_check.h"

#include <emmintrin.h>

#include "common/owned_handle.h"
#include "launcher/payload/distributive_checksum.h"

namespace {

// Read in pieces of this size into one buffer: large enough that the calls
// cost nothing beside the copy, small enough to stay in the processor's cache
// while the sum reads it again. A multiple of 4 and of 64 KB, which holds the
// headers.
constexpr DWORD kPieceBytes = 256 * 1024;
constexpr DWORD kHeadersWithin = 64 * 1024;

// Where the headers are: e_lfanew in the MS-DOS header, then the "PE\0\0"
// signature, the 20-byte file header and, 64 bytes into the optional
// header, the CheckSum field.
constexpr DWORD kNewHeaderOffset = 0x3C;
constexpr DWORD kChecksumField = 4 + 20 + 64;

uint64_t SumWords(const unsigned char* p, size_t words) {
  uint64_t sum = 0;
  for (size_t i = 0; i < words; ++i, p += 4)
    sum += p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  return sum;
}

#if defined(__i386__) || defined(__x86_64__)
// Four 32-bit words at a time, each widened to 64 bits and added in two
// pairs of lanes.
__attribute__((target("sse2"), force_align_arg_pointer)) uint64_t SumWordsWide(
    const unsigned char* p, size_t words) {
  const __m128i zero = _mm_setzero_si128();
  __m128i low = zero, high = zero;
  const size_t blocks = words / 4;
  for (size_t i = 0; i < blocks; ++i, p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    low = _mm_add_epi64(low, _mm_unpacklo_epi32(v, zero));
    high = _mm_add_epi64(high, _mm_unpackhi_epi32(v, zero));
  }
  alignas(16) uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi64(low, high));
  return lanes[0] + lanes[1] + SumWords(p, words % 4);
}
#endif

uint32_t ReadU32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The stored checksum out of the file's first piece, its bytes zeroed there
// for the sum. False when the piece holds no PE headers.
bool TakeStoredChecksum(unsigned char* piece, DWORD count, uint32_t* stored) {
  if (count < kNewHeaderOffset + 4 || piece[0] != 'M' || piece[1] != 'Z') return false;
  const uint32_t headers = ReadU32(piece + kNewHeaderOffset);
  if (headers > kHeadersWithin || headers + kChecksumField + 4 > count) return false;
  if (ReadU32(piece + headers) != 0x00004550) return false;  // "PE\0\0"
  unsigned char* field = piece + headers + kChecksumField;
  *stored = ReadU32(field);
  field[0] = field[1] = field[2] = field[3] = 0;
  return true;
}

// The read buffer, given back on every way out.
class PieceBuffer {
 public:
  PieceBuffer()
      : bytes_(static_cast<unsigned char*>(
            VirtualAlloc(nullptr, kPieceBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
  ~PieceBuffer() {
    if (bytes_ != nullptr) VirtualFree(bytes_, 0, MEM_RELEASE);
  }
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;
  unsigned char* get() const { return bytes_; }

 private:
  unsigned char* bytes_;
};

}  // namespace

void ImageChecksum::Add(const void* bytes, size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  const size_t words = count / 4;
#if defined(__i386__) || defined(__x86_64__)
  sum_ += WideChecksumAvailable() ? SumWordsWide(p, words) : SumWords(p, words);
#else
  sum_ += SumWords(p, words);
#endif
  p += words * 4;
  switch (count % 4) {
    case 3: sum_ += (p[0] | p[1] << 8) + p[2]; break;  // a word and an odd byte
    case 2: sum_ += p[0] | p[1] << 8; break;
    case 1: sum_ += p[0]; break;
  }
}

uint32_t ImageChecksum::Value(uint32_t fileSize) const {
  // Added word by word with the carry folded back in, the sum stays within
  // 0..0xFFFF, is the plain sum modulo 0xFFFF, and is 0 only while every
  // word is. Folding the plain sum the same way gives the same: each fold
  // keeps it modulo 0xFFFF (2^16 and 2^32 leave 1) and keeps it from 0.
  uint64_t folded = (sum_ & 0xFFFFFFFFu) + (sum_ >> 32);
  while (folded > 0xFFFF) folded = (folded & 0xFFFF) + (folded >> 16);
  return static_cast<uint32_t>(folded) + fileSize;
}

LauncherError CheckImageFile(HANDLE file) {
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return LauncherError::kImageNotRead;
  if (high != 0) return LauncherError::kImageChecksumIncorrect;  // no 32-bit image is that large
  const PieceBuffer buffer;
  unsigned char* piece = buffer.get();
  if (piece == nullptr) return LauncherError::kImageNotRead;
  ImageChecksum checksum;
  uint32_t stored = 0;
  for (DWORD done = 0; done < size;) {
    const DWORD want = size - done < kPieceBytes ? size - done : kPieceBytes;
    DWORD got = 0;
    if (!ReadFile(file, piece, want, &got, nullptr) || got != want) {
      return LauncherError::kImageNotRead;
    }
    if (done == 0 && !TakeStoredChecksum(piece, got, &stored)) {
      return LauncherError::kImageChecksumIncorrect;
    }
    checksum.Add(piece, got);
    done += got;
  }
  if (size == 0) return LauncherError::kImageChecksumIncorrect;
  return checksum.Value(size) == stored ? LauncherError::kNone
                                        : LauncherError::kImageChecksumIncorrect;
}

LauncherError CheckLauncherImage() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return LauncherError::kImageNotRead;
  // Others may read it meanwhile (the loader, a virus scanner), nobody write.
  const OwnedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) return LauncherError::kImageNotRead;
  return CheckImageFile(file.Get());
}
