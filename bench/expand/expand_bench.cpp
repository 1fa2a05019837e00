// ExpandTree of the launcher's own embedded distribution, checksums included,
// against the write limit: the same bytes, from the same loaded resources,
// written with one CreateFile/WriteFile/CloseHandle per file into the same
// folders. All ways write into fresh folders on one drive, in turn.
//   expand_bench <base folder> <drive label> [--if-drive]
// --if-drive: a drive that cannot be written is reported as skipped (a tmpfs
// drive that this machine could not mount).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/support/bench_drive.h"
#include "bench/support/bench_measure.h"
#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kRounds = 101;

BOOL GoOn(void*, ExpandProgress*) { return TRUE; }

struct RawFile {
  std::string path;  // below the temporary root
  const void* bytes;
  DWORD size;
};

struct RawTree {
  std::vector<std::string> folders;
  std::vector<RawFile> files;
};

// The tree's folders and files in expansion order, with their loaded bytes.
bool Collect(const DistributiveList& list, const std::string& prefix, HMODULE module,
             RawTree* tree) {
  for (const DistributiveNode* node = list.head; node; node = node->next) {
    std::string path = prefix + node->name;
    if (node->children) {
      tree->folders.push_back(path);
      if (!Collect(*node->children, path + "\\", module, tree)) return false;
    } else {
      HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(node->resourceId),
                                  MAKEINTRESOURCEA(kDistributiveResourceType));
      const void* bytes = found ? LockResource(LoadResource(module, found)) : nullptr;
      if (bytes == nullptr) return false;
      tree->files.push_back({path, bytes, node->size});
    }
  }
  return true;
}

enum class Writer { kCreateFile, kLegacyCalls, kChecksumThenCreateFile };

// The anchor and two ways of telling where the rest of the time goes: the
// launcher's own calls (_lcreat, _lwrite, _lclose) without the checksum, and
// the anchor with each file's checksum taken just before it is written.
bool RawWrite(const std::string& root, const RawTree& tree, Writer writer) {
  if (!CreateDirectoryA(root.c_str(), nullptr)) return false;
  for (const std::string& folder : tree.folders)
    if (!CreateDirectoryA((root + "\\" + folder).c_str(), nullptr)) return false;
  for (const RawFile& file : tree.files) {
    std::string path = root + "\\" + file.path;
    if (writer == Writer::kLegacyCalls) {
      HFILE h = _lcreat(path.c_str(), 0);
      if (h == HFILE_ERROR) return false;
      UINT written = _lwrite(h, static_cast<LPCCH>(file.bytes), file.size);
      _lclose(h);
      if (written != file.size) return false;
      continue;
    }
    if (writer == Writer::kChecksumThenCreateFile) {
      static volatile uint32_t sink;
      sink = DistributiveChecksum(file.bytes, file.size);
    }
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, file.bytes, file.size, &written, nullptr);
    CloseHandle(h);
    if (!ok || written != file.size) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchDrive drive;
  int exitCode = 1;
  if (!bench::OpenBenchDrive(argc, argv, "expansion vs raw write, ", &drive, &exitCode))
    return exitCode;
  const std::string& base = drive.base;
  const std::string& label = drive.label;
  const std::string& measure = drive.measure;
  HMODULE launcher = LoadLibraryExA(test_support::BuildPath(test_support::kStandinLauncher).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
  if (launcher == nullptr) return 1;
  DistributiveList top;
  BuildDistributiveList(top, kDistributiveTop, kDistributiveTopCount);
  RawTree tree;
  if (!Collect(top, "", launcher, &tree)) return 1;
  double bytes = 0;
  for (const RawFile& f : tree.files) bytes += f.size;

  int round = 0;
  bool ok = true;
  // Each way writes into a folder of its own for this round: <base>\<way><round>.
  auto folder = [&](char way) { return base + "\\" + way + std::to_string(round); };
  auto expand = [&] {
    CreateDirectoryA(folder('e').c_str(), nullptr);
    std::string root = folder('e') + "\\~mirvo.tmp";
    ExpandProgress progress{};
    ok = ExpandTree(top, root.c_str(), launcher, GoOn, nullptr, &progress) == LauncherError::kNone &&
         ok;
  };
  auto writeWith = [&](char way, Writer writer) {
    return [&, way, writer] {
      CreateDirectoryA(folder(way).c_str(), nullptr);
      ok = RawWrite(folder(way) + "\\~mirvo.tmp", tree, writer) && ok;
    };
  };
  std::vector<std::function<void()>> ways = {expand, writeWith('w', Writer::kCreateFile),
                                             writeWith('l', Writer::kLegacyCalls),
                                             writeWith('c', Writer::kChecksumThenCreateFile)};
  auto clear = [&] {
    for (char way : {'e', 'w', 'l', 'c'}) test_support::RemoveFolderTree(folder(way));
    ++round;
  };

  // One untimed round pages the resources in. Then the first two ways swap
  // places every round, so neither always follows the other.
  for (auto& way : ways) way();
  clear();
  std::vector<std::vector<double>> ms(ways.size());
  for (int r = 0; r < kRounds; ++r) {
    std::vector<std::function<void()>> order = ways;
    if (r % 2) std::swap(order[0], order[1]);
    auto seconds = bench::Alternate(1, order);
    if (r % 2) std::swap(seconds[0], seconds[1]);
    for (size_t w = 0; w < ways.size(); ++w) ms[w].push_back(1000 * seconds[w][0]);
    clear();
  }

  volatile uint32_t sink = 0;
  std::vector<double> checksumMs;
  for (int r = 0; r < kRounds; ++r) {
    double start = bench::Now();
    for (const RawFile& file : tree.files) sink = sink + DistributiveChecksum(file.bytes, file.size);
    checksumMs.push_back(1000 * (bench::Now() - start));
  }
  // And the launcher's other calls: the resource look-ups of every file and
  // the existence probes of the five folders.
  std::vector<double> lookupMs, probeMs;
  for (int r = 0; r < kRounds; ++r) {
    double start = bench::Now();
    for (const DistributiveNode* folder = top.head; folder; folder = folder->next)
      for (const DistributiveNode* node = folder->children->head; node; node = node->next) {
        HRSRC found = FindResourceA(launcher, MAKEINTRESOURCEA(node->resourceId),
                                    MAKEINTRESOURCEA(kDistributiveResourceType));
        sink = sink + SizeofResource(launcher, found);
        sink = sink + (LockResource(LoadResource(launcher, found)) != nullptr);
      }
    double middle = bench::Now();
    for (int i = 0; i < 5; ++i) GetFileAttributesA((base + "\\none" + std::to_string(i)).c_str());
    lookupMs.push_back(1000 * (middle - start));
    probeMs.push_back(1000 * (bench::Now() - middle));
  }
  test_support::RemoveFolderTree(base);
  FreeLibrary(launcher);
  if (!ok) {
    bench::Note("%s: a write failed", measure.c_str());
    return 1;
  }
  bench::Note("%s: %u files, %.0f bytes; medians: expansion %.2f ms, raw write %.2f ms, "
              "raw write with _lcreat/_lwrite %.2f ms, raw write with each file's checksum "
              "first %.2f ms, the checksums alone %.2f ms, the resource look-ups %.3f ms, the folder "
              "probes %.3f ms",
              label.c_str(), unsigned(tree.files.size()), bytes, bench::Median(ms[0]),
              bench::Median(ms[1]), bench::Median(ms[2]), bench::Median(ms[3]),
              bench::Median(checksumMs), bench::Median(lookupMs), bench::Median(probeMs));
  bench::Report({measure, "<= 1.15x", "ms", "CreateFile/WriteFile/CloseHandle per file", false,
                 1.15},
                ms[0], ms[1]);
  return 0;
}
