// Cost growth of the expansion: whole ExpandTree runs of generated
// distributions of 1, 16 and 128 MB, in turn, into fresh folders on one
// drive; the time per MB of the larger ones against the 1 MB one.
//   growth_bench <base folder> <drive label> [--if-drive]
#include <windows.h>

#include <string>
#include <vector>

#include "bench/support/bench_drive.h"
#include "bench/support/bench_measure.h"
#include "launcher/payload/distributive.h"
#include "launcher/payload/expand_tree.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

extern const DistributiveEntry kGrowthTop1[], kGrowthTop16[], kGrowthTop128[];
extern const uint32_t kGrowthTopCount1, kGrowthTopCount16, kGrowthTopCount128;

namespace {

constexpr int kRounds = 5;

BOOL GoOn(void*, ExpandProgress*) { return TRUE; }

struct Distribution {
  int megabytes;
  const DistributiveEntry* top;
  uint32_t topCount;
  HMODULE module = nullptr;
  DistributiveList list;
};

}  // namespace

int main(int argc, char** argv) {
  bench::BenchDrive drive;
  int exitCode = 1;
  if (!bench::OpenBenchDrive(argc, argv, "cost growth, ", &drive, &exitCode)) return exitCode;
  const std::string& base = drive.base;
  const std::string& label = drive.label;
  Distribution sizes[] = {{1, kGrowthTop1, kGrowthTopCount1},
                          {16, kGrowthTop16, kGrowthTopCount16},
                          {128, kGrowthTop128, kGrowthTopCount128}};
  for (Distribution& d : sizes) {
    std::string path = test_support::BuildPath("bench/growth/growth_payload" +
                                               std::to_string(d.megabytes) + ".exe");
    d.module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (d.module == nullptr || !BuildDistributiveList(d.list, d.top, d.topCount)) return 1;
  }

  bool ok = true;
  std::vector<std::vector<double>> msPerMb(3);
  for (int r = -1; r < kRounds; ++r) {  // round -1 pages the payloads in
    for (int i = 0; i < 3; ++i) {
      Distribution& d = sizes[i];
      std::string folder = base + "\\r" + std::to_string(d.megabytes);
      CreateDirectoryA(folder.c_str(), nullptr);
      std::string root = folder + "\\~mirvo.tmp";
      ExpandProgress progress{};
      double start = bench::Now();
      ok = ExpandTree(d.list, root.c_str(), d.module, GoOn, nullptr, &progress) ==
               LauncherError::kNone &&
           ok;
      double seconds = bench::Now() - start;
      if (r >= 0) msPerMb[i].push_back(1000 * seconds / d.megabytes);
      test_support::RemoveFolderTree(folder);
    }
  }
  for (Distribution& d : sizes) FreeLibrary(d.module);
  test_support::RemoveFolderTree(base);
  if (!ok) {
    bench::Note("cost growth, %s: an expansion failed", label.c_str());
    return 1;
  }
  bench::Note("cost growth, %s: median ms per MB: 1 MB %.2f, 16 MB %.2f, 128 MB %.2f",
              label.c_str(), bench::Median(msPerMb[0]), bench::Median(msPerMb[1]),
              bench::Median(msPerMb[2]));
  for (int i = 1; i < 3; ++i) {
    bench::Report({"cost growth, " + label + ": " + std::to_string(sizes[i].megabytes) +
                       " MB vs 1 MB per MB",
                   "flat (<= 1.3x)", "ms/MB", "1 MB distribution, same rounds", false, 1.3},
                  msPerMb[i], msPerMb[0]);
  }
  return 0;
}
