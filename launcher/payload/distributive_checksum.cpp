#include "launcher/payload/distributive_checksum.h"

// Why the rule can run a block at a time.
//
// Write s(i) for the shift that byte i gets (the counter mod 16) and S(i) for
// the sum after it. s(0) = 0 and s(i+1) = (s(i) + 13) mod 16 when S(i) is odd,
// (s(i) + 7) mod 16 when it is even.
//
// 1. The parity of S changes only at a byte added with shift 0: b << s is
//    even for every s >= 1, and cutting to 32 bits keeps the low bit.
// 2. Let byte i have shift 0 and let d be the step its parity picks (13 or
//    7). As long as no later byte has shift 0 the parity stays, and so does
//    d, so byte i+k gets k*d mod 16. Both steps are odd, hence prime to 16:
//    k*d mod 16 is 0 first at k = 16. So bytes i+1 .. i+15 have shifts 1..15
//    in some order (the parity really does stay, by 1), and byte i+16 has
//    shift 0 again, whichever step was taken.
// 3. From s(0) = 0 it follows that the bytes at offsets 0, 16, 32, ... of the
//    input (counted from its start, not from any address alignment) are the
//    shift-0 bytes, and byte j of a block gets j*13 mod 16 or j*7 mod 16:
//    one of two fixed patterns. The pattern is picked by the parity of the
//    sum after the block's first byte, which by 1 is the parity of the sum of
//    all first bytes up to and including this block's: one running bit.
// 4. Given the patterns the sum is linear in the bytes, and a shift commutes
//    with the reduction mod 2^32. So the bytes can be added up per position in
//    the block, separately for the blocks of each pattern, and shifted only
//    at the end: 32 column sums instead of a shift per byte.
// 5. A last, partial block takes the first shifts of its pattern: that is
//    the rule itself continued from shift 0 and the sum reached so far.
//
// All three ways are kept here: the rule as stated (the reference), whole
// blocks in integer code (every i686), and the column sums in SSE2 registers,
// used only when the processor has SSE2 and the system saves those
// registers.

#if defined(__i386__) || defined(__x86_64__)
#define MIRVO_CHECKSUM_SSE2 1
#include <cpuid.h>
#include <emmintrin.h>
#endif
#if defined(_WIN32)
#include <windows.h>

#include "launcher/start/system_library.h"
#endif

namespace {

constexpr size_t kBlock = 16;
constexpr uint32_t kOddStep = 13;
constexpr uint32_t kEvenStep = 7;

// The rule, from a sum reached at a block boundary (where the shift is 0).
uint32_t ContinueByRule(uint32_t sum, const unsigned char* p, size_t count) {
  uint32_t shift = 0;
  for (size_t i = 0; i < count; ++i) {
    shift %= 16;
    sum += static_cast<uint32_t>(p[i]) << shift;
    shift += (sum & 1) ? kOddStep : kEvenStep;
  }
  return sum;
}

}  // namespace

uint32_t DistributiveChecksumByRule(const void* bytes, size_t count) {
  return ContinueByRule(0, static_cast<const unsigned char*>(bytes), count);
}

uint32_t DistributiveChecksumByBlocks(const void* bytes, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  // Column sums per pattern (4 above), picked by index rather than by a
  // branch: the parity of real data is a coin toss no predictor guesses. A
  // column that wraps past 2^32 is still right mod 2^32.
  uint32_t columns[2][kBlock] = {};
  uint32_t bit = 0;
  size_t blocks = count / kBlock;
  for (size_t k = 0; k < blocks; ++k, p += kBlock) {
    bit ^= p[0] & 1u;
    uint32_t* c = columns[bit];
#pragma GCC unroll 16
    for (size_t j = 0; j < kBlock; ++j) c[j] += p[j];
  }
  uint32_t sum = 0;
  for (uint32_t j = 0; j < kBlock; ++j) {
    sum += columns[1][j] << ((j * kOddStep) % 16);
    sum += columns[0][j] << ((j * kEvenStep) % 16);
  }
  return ContinueByRule(sum, p, count % kBlock);
}

#if MIRVO_CHECKSUM_SSE2

namespace {

// The wide way multiplies instead of shifting: PMADDWD multiplies eight
// 16-bit lanes by eight 16-bit weights and adds neighbouring products into
// four 32-bit lanes, whose wrap-around is exactly the rule's mod 2^32. A
// block's even positions (0, 2, .. 14) go into the lanes as they are; their
// shifts are at most 14, so a weight 2^s fits a signed 16-bit lane. The
// odd positions carry the two shifts of 15 (position 11 of the odd pattern, 9
// of the even one), and 2^15 does not fit: so the odd positions' bytes go in
// doubled and weighted 2^(s-1) (every odd position has s >= 1). No lane can
// overflow: 510 * 2^14 twice is below 2^31.
struct alignas(16) WidePattern {
  int16_t even[8];  // weights of positions 0, 2, .. 14
  int16_t odd[8];   // weights of positions 1, 3, .. 15, halved
};

constexpr WidePattern MakeWidePattern(uint32_t step) {
  WidePattern w{};
  for (uint32_t i = 0; i < 8; ++i) {
    w.even[i] = static_cast<int16_t>(1u << ((2 * i * step) % 16));
    w.odd[i] = static_cast<int16_t>(1u << (((2 * i + 1) * step) % 16 - 1));
  }
  return w;
}

// Indexed by the running parity bit: 0 = even pattern, 1 = odd pattern.
alignas(16) constexpr WidePattern kWidePatterns[2] = {MakeWidePattern(kEvenStep),
                                                      MakeWidePattern(kOddStep)};

__attribute__((target("sse2"))) inline __m128i LoadWeights(const int16_t* weights) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(weights));
}

__attribute__((target("sse2"), force_align_arg_pointer)) uint32_t WideBlocks(
    const unsigned char* p, size_t blocks) {
  const __m128i lowByte = _mm_set1_epi16(0x00FF);
  const __m128i highByteDoubled = _mm_set1_epi16(0x01FE);
  __m128i sumEven = _mm_setzero_si128(), sumOdd = _mm_setzero_si128();
  uint32_t bit = 0;  // parity of the sum so far
  for (size_t k = 0; k < blocks; ++k, p += kBlock) {
    // Ask for the cache line 2 KB ahead once per line: the read then runs at
    // the memory's pace rather than the hardware prefetcher's (measured: 2.8
    // against 7.7 GB/s over 64 MiB). A prefetch never faults, so running past
    // the end of the bytes is harmless; into all cache levels, because the
    // launcher writes the same bytes right after.
    if ((k & 3) == 0) _mm_prefetch(reinterpret_cast<const char*>(p) + 2048, _MM_HINT_T0);
    bit ^= p[0] & 1u;  // shift 0: the only byte that can change the parity
    const WidePattern& w = kWidePatterns[bit];
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i even = _mm_and_si128(v, lowByte);
    __m128i odd = _mm_and_si128(_mm_srli_epi16(v, 7), highByteDoubled);
    sumEven = _mm_add_epi32(sumEven, _mm_madd_epi16(even, LoadWeights(w.even)));
    sumOdd = _mm_add_epi32(sumOdd, _mm_madd_epi16(odd, LoadWeights(w.odd)));
  }
  uint32_t lanes[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi32(sumEven, sumOdd));
  return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// 0 = not yet asked, 1 = no, 2 = yes. Asking twice gives the same answer, so
// no lock is needed.
int wideState = 0;

bool SystemSavesSseRegisters() {
#if defined(_WIN32) && !defined(_WIN64)
  // A system that does not save the SSE registers across task switches
  // (Windows 95, NT 4.0) leaves them disabled: using them would fault. Such a
  // system either lacks IsProcessorFeaturePresent (Windows 95) or does not
  // know the SSE feature (NT 4.0); both answer no here. Looked up at run time
  // because Windows 95 has no such export.
  using FeatureQuery = BOOL(WINAPI*)(DWORD);
  FeatureQuery query = nullptr;
  return SystemLibrary::Loaded("kernel32.dll").Find("IsProcessorFeaturePresent", query) &&
         query(PF_XMMI_INSTRUCTIONS_AVAILABLE) != FALSE;
#else
  return true;  // 64-bit Windows and Linux always save them
#endif
}

}  // namespace

bool WideChecksumAvailable() {
  if (wideState == 0) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    bool processor = __get_cpuid(1, &a, &b, &c, &d) != 0 && (d & bit_SSE2) != 0;
    wideState = processor && SystemSavesSseRegisters() ? 2 : 1;
  }
  return wideState == 2;
}

uint32_t DistributiveChecksumByWideBlocks(const void* bytes, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  size_t blocks = count / kBlock;
  return ContinueByRule(WideBlocks(p, blocks), p + blocks * kBlock, count % kBlock);
}

#else  // no SSE2 on this processor family

bool WideChecksumAvailable() { return false; }

uint32_t DistributiveChecksumByWideBlocks(const void* bytes, size_t count) {
  return DistributiveChecksumByBlocks(bytes, count);
}

#endif

uint32_t DistributiveChecksum(const void* bytes, size_t count) {
  return WideChecksumAvailable() ? DistributiveChecksumByWideBlocks(bytes, count)
                                 : DistributiveChecksumByBlocks(bytes, count);
}
