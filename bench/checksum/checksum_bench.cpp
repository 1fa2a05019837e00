// DistributiveChecksum over 64 MiB against the plain byte loop of the rule
// and against a plain read of the same memory (a sum of 32-bit words), all in
// this one process, in turn.
#include <windows.h>

#include <stdint.h>

#include "bench/support/bench_measure.h"
#include "launcher/payload/distributive_checksum.h"

namespace {

constexpr size_t kBytes = 64u << 20;
constexpr int kRounds = 7;
constexpr double kMiB = 1024.0 * 1024.0;

// The anchor for memory speed: every word read once, nothing else done.
// Kept out of line and unvectorised so that it stays a plain 32-bit read.
__attribute__((noinline, optimize("no-tree-vectorize"))) uint32_t SumOfWords(const uint32_t* words,
                                                                               size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += words[i];
  return sum;
}

volatile uint32_t sink;

}  // namespace

int main() {
  auto* buffer = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (buffer == nullptr) return 1;
  uint32_t x = 0x2545F491u;
  for (size_t i = 0; i < kBytes; ++i) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    buffer[i] = static_cast<unsigned char>(x);
  }
  if (DistributiveChecksum(buffer, kBytes) != DistributiveChecksumByRule(buffer, kBytes)) {
    bench::Note("checksum ways disagree");
    return 1;
  }
  bench::Note("checksum: wide (SSE2) way %s on this processor",
              WideChecksumAvailable() ? "taken" : "not available");

  auto seconds = bench::Alternate(
      kRounds, {[&] { sink = DistributiveChecksum(buffer, kBytes); },
                [&] { sink = DistributiveChecksumByRule(buffer, kBytes); },
                [&] { sink = SumOfWords(reinterpret_cast<const uint32_t*>(buffer), kBytes / 4); },
                [&] { sink = DistributiveChecksumByBlocks(buffer, kBytes); }});
  auto fast = bench::Rates(kBytes / kMiB, seconds[0]);
  auto rule = bench::Rates(kBytes / kMiB, seconds[1]);
  auto words = bench::Rates(kBytes / kMiB, seconds[2]);
  auto blocks = bench::Rates(kBytes / kMiB, seconds[3]);

  bench::Report({"checksum vs plain byte loop (64 MiB)", ">= 8x", "MiB/s",
                 "plain byte loop of the rule", true, 8.0},
                fast, rule);
  bench::Report({"checksum vs memory read (64 MiB)", ">= 0.5x", "MiB/s",
                 "sum of 32-bit words", true, 0.5},
                fast, words);
  bench::Report({"checksum, integer blocks (no SSE2) vs plain byte loop", "informative", "MiB/s",
                 "plain byte loop of the rule", true, 0.0},
                blocks, rule);
  VirtualFree(buffer, 0, MEM_RELEASE);
  return 0;
}
