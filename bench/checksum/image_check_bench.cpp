// The whole-image check of a launcher carrying the generated 128 MB
// distribution (bench/memory) against a plain read of the same file: the
// same pieces read with ReadFile into the same kind of buffer and nothing
// else done, in turn, in this one process. The file stays in the system's
// cache after the first read, so both sides read memory.
#include <windows.h>

#include <string>

#include "bench/support/bench_measure.h"
#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/image_check.h"
#include "tests/support/process_tools.h"

namespace {

constexpr int kRounds = 7;
constexpr DWORD kPieceBytes = 256 * 1024;  // as the check reads
constexpr double kMiB = 1024.0 * 1024.0;

HANDLE OpenToRead(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Every byte of the file read once into one buffer; false when a read fails.
bool PlainRead(HANDLE file, unsigned char* buffer) {
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  DWORD got = 0;
  do {
    if (!ReadFile(file, buffer, kPieceBytes, &got, nullptr)) return false;
  } while (got == kPieceBytes);
  return true;
}

}  // namespace

int main() {
  const std::string path = test_support::BuildPath("bench/memory/launcher128/MirvoDst.exe");
  HANDLE file = OpenToRead(path);
  auto* buffer = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, kPieceBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (file == INVALID_HANDLE_VALUE || buffer == nullptr) {
    bench::Note("image check: %s cannot be opened", path.c_str());
    return 1;
  }
  const double size = GetFileSize(file, nullptr);
  bool agreed = true, read = true;
  auto seconds = bench::Alternate(
      kRounds, {[&] {
                  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
                  agreed = CheckImageFile(file) == LauncherError::kNone && agreed;
                },
                [&] { read = PlainRead(file, buffer) && read; }});
  if (!agreed || !read) {
    bench::Note("image check: the check %s, the plain read %s", agreed ? "agreed" : "failed",
                read ? "read it" : "failed");
    return 1;
  }
  bench::Note("image check: %.0f bytes, SSE2 way %s; medians: check %.1f ms, plain read %.1f ms",
              size, WideChecksumAvailable() ? "taken" : "not available",
              bench::Median(seconds[0]) * 1000, bench::Median(seconds[1]) * 1000);
  bench::Report({"whole-image check vs plain read of the file (128 MB distribution)", ">= 0.5x",
                 "MiB/s", "ReadFile of the same file, same pieces", true, 0.5},
                bench::Rates(size / kMiB, seconds[0]), bench::Rates(size / kMiB, seconds[1]));
  VirtualFree(buffer, 0, MEM_RELEASE);
  CloseHandle(file);
  return 0;
}
