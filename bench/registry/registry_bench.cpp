// The extension's registry walks against the platform's own tree calls, on
// the same generated trees under a scratch key of HKEY_CURRENT_USER, and the
// copy's cost per value as the values grow. Every figure is a median of
// alternating runs in this one process (Wine's registry timings swing from
// run to run); the walks' own registry calls, and every side's requests to
// the system, are counted on the way. Run through run_pinned.sh (see there).
//   registry_bench.exe [repetitions]
#include <windows.h>

#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/registry/registry_bench_trees.h"
#include "bench/registry/registry_call_counter.h"
#include "bench/registry/registry_request_counter.h"
#include "bench/support/bench_measure.h"
#include "extension/registry/registry_tree.h"
#include "tests/support/registry_fixture.h"

namespace registry_bench {
namespace {

constexpr char kScratch[] = "Software\\Mirvo Bench\\Registry";
constexpr double kPlatformGoal = 1.10;  // at most this times the best platform call
constexpr double kFlatGoal = 1.25;      // time per value at most this times the 1k figure
constexpr int kDefaultRepetitions = 5;
// Small trees take a few milliseconds, where one stall of the machine shows
// most: they get more repetitions, up to this factor.
constexpr int kMostRepetitionFactor = 8;

std::string Path(const std::string& below) { return std::string(kScratch) + "\\" + below; }

using bench::Median;
using bench::Now;
using bench::Ratios;

// The tree calls that arrived with Vista are looked up at run time, as a
// program for both families must.
using RegCopyTreeProc = LONG(WINAPI*)(HKEY, LPCSTR, HKEY);
using RegDeleteTreeProc = LONG(WINAPI*)(HKEY, LPCSTR);
RegCopyTreeProc regCopyTree;
RegDeleteTreeProc regDeleteTree;

LONG ProductCopy(const char* from, const char* to) {
  return CopyRegistryTree(HKEY_CURRENT_USER, from, HKEY_CURRENT_USER, to);
}

// The platform calls get the same start as the product: the source opened
// and the destination created by path.
LONG PlatformCopy(const char* from, const char* to) {
  HKEY source, destination;
  LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, from, 0, KEY_READ, &source);
  if (result != ERROR_SUCCESS) return result;
  result = RegCreateKeyExA(HKEY_CURRENT_USER, to, 0, nullptr, 0, KEY_WRITE, nullptr, &destination,
                           nullptr);
  if (result == ERROR_SUCCESS) {
    result = regCopyTree(source, nullptr, destination);
    RegCloseKey(destination);
  }
  RegCloseKey(source);
  return result;
}

LONG ShellCopy(const char* from, const char* to) {
  HKEY destination;
  LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, to, 0, nullptr, 0, KEY_WRITE, nullptr,
                                &destination, nullptr);
  if (result != ERROR_SUCCESS) return result;
  result = static_cast<LONG>(SHCopyKeyA(HKEY_CURRENT_USER, from, destination, 0));
  RegCloseKey(destination);
  return result;
}

LONG ProductDelete(const char* path) { return DeleteRegistryTree(HKEY_CURRENT_USER, path); }
LONG PlatformDelete(const char* path) { return regDeleteTree(HKEY_CURRENT_USER, path); }
LONG ShellDelete(const char* path) { return static_cast<LONG>(SHDeleteKeyA(HKEY_CURRENT_USER, path)); }

void Wipe(const std::string& path) { test_support::RegDeleteTreeAll(HKEY_CURRENT_USER, path); }

std::vector<double> Scaled(std::vector<double> seconds, double factor) {
  for (double& s : seconds) s *= factor;
  return seconds;
}
std::vector<double> Milliseconds(const std::vector<double>& seconds) { return Scaled(seconds, 1e3); }
std::vector<double> Microseconds(const std::vector<double>& seconds) { return Scaled(seconds, 1e6); }

bool Fail(const char* what, const char* side, LONG result) {
  printf("registry_bench: %s by %s failed with %ld\n", what, side, result);
  return false;
}

struct Side {
  const char* name;
  LONG (*copy)(const char* from, const char* to);
  LONG (*remove)(const char* path);
  std::vector<double> seconds;
  unsigned long requests;  // registry requests to the system, counted on the warm-up run
};

std::vector<Side> CopySides() {
  std::vector<Side> sides{{"CopyRegistryTree", ProductCopy, ProductDelete, {}, 0}};
  if (regCopyTree != nullptr) sides.push_back({"RegCopyTreeA", PlatformCopy, nullptr, {}, 0});
  sides.push_back({"SHCopyKeyA", ShellCopy, nullptr, {}, 0});
  return sides;
}

std::vector<Side> DeleteSides() {
  std::vector<Side> sides{{"DeleteRegistryTree", nullptr, ProductDelete, {}, 0}};
  if (regDeleteTree != nullptr) sides.push_back({"RegDeleteTreeA", nullptr, PlatformDelete, {}, 0});
  sides.push_back({"SHDeleteKeyA", nullptr, ShellDelete, {}, 0});
  return sides;
}

// Calls of the product walk split by what they serve: each value costs its
// enumeration and its write (and a repeated enumeration when the data did
// not fit); everything else is the keys' share.
struct CallFigures {
  double perKey;
  double perValue;
};

CallFigures SplitCalls(const RegistryCallCounts& calls, const BenchTree& tree) {
  const double valueCalls = 2.0 * calls.setValue + calls.moreData;
  return {(calls.Total() - valueCalls) / tree.Keys(),
          tree.Values() ? valueCalls / tree.Values() : 0.0};
}

std::string CallFields(const CallFigures& figures, const RegistryCallCounts& calls) {
  char text[512];
  snprintf(text, sizeof text,
           "\"calls_per_key\":%.2f,\"calls_per_value\":%.2f,\"calls\":{\"open\":%lu,"
           "\"create\":%lu,\"close\":%lu,\"enum_value\":%lu,\"more_data\":%lu,\"set_value\":%lu,"
           "\"enum_key\":%lu,\"delete_key\":%lu,\"query_info\":%lu}",
           figures.perKey, figures.perValue, calls.openKey, calls.createKey, calls.closeKey,
           calls.enumValue, calls.moreData, calls.setValue, calls.enumKey, calls.deleteKey,
           calls.queryInfo);
  return text;
}

// Product first in the line, then the best platform call by its median.
void Report(const char* operation, const BenchTree& tree, std::vector<Side>& sides,
            const std::string& callFields) {
  size_t best = 1;
  for (size_t i = 2; i < sides.size(); ++i)
    if (Median(sides[i].seconds) < Median(sides[best].seconds)) best = i;
  std::string all = "\"sides_ms\":{";
  for (size_t i = 0; i < sides.size(); ++i) {
    char text[96];
    snprintf(text, sizeof text, "%s\"%s\":%.4g", i ? "," : "", sides[i].name,
             Median(sides[i].seconds) * 1e3);
    all += text;
  }
  all += "},\"requests\":{";
  for (size_t i = 0; i < sides.size(); ++i)
    all += std::string(i ? "," : "") + "\"" + sides[i].name + "\":" + std::to_string(sides[i].requests);
  all += "}," + callFields;
  char goal[64];
  snprintf(goal, sizeof goal, "<= %.2fx the best platform call", kPlatformGoal);
  bench::Report({std::string("registry ") + operation + ", " + tree.label, goal, "ms",
                 sides[best].name, false, kPlatformGoal, all},
                Milliseconds(sides[0].seconds), Milliseconds(sides[best].seconds));

  // The same walks by the number of registry requests they make: each is a
  // round trip to the system, the walks' main cost, so the time goal is in
  // reach only where the counts are.
  size_t fewest = 1;
  for (size_t i = 2; i < sides.size(); ++i)
    if (sides[i].requests < sides[fewest].requests) fewest = i;
  if (sides[fewest].requests == 0) return;  // no counter on this system
  const bool perValue = tree.Keys() == 1 && std::string(operation) == "copy";
  const double share = perValue ? tree.Values() : tree.Keys();
  const double requests = sides[0].requests / share;
  const double anchorRequests = sides[fewest].requests / share;
  snprintf(goal, sizeof goal, "<= %.2fx the platform call with the fewest", kPlatformGoal);
  bench::ReportValue({std::string("registry ") + operation + " requests, " + tree.label, goal,
                      perValue ? "requests/value" : "requests/key", sides[fewest].name, false,
                      kPlatformGoal},
                     requests, anchorRequests);
}

// A delete's work is its keys; a copy's its keys and values.
int RepetitionsFor(const BenchTree& tree, bool copy, int repetitions) {
  const unsigned long weight = (copy ? tree.Values() : tree.Values() / 100) + 5 * tree.Keys();
  unsigned long factor = weight >= 10000 ? 1 : 10000 / weight;
  if (factor > kMostRepetitionFactor) factor = kMostRepetitionFactor;
  return repetitions * static_cast<int>(factor);
}

// Each repetition runs every side once, the order rotating by one from one
// repetition to the next; repetition 0 only warms up, checks the outcome and
// counts the product's calls.
bool MeasureCopy(const BenchTree& tree, int repetitions) {
  const std::string source = Path("Source"), copy = Path("Copy");
  Wipe(source);
  if (!test_support::WriteRegTree(HKEY_CURRENT_USER, source, tree.tree)) return Fail("writing", "bench", 0);
  std::vector<Side> sides = CopySides();
  RegistryCallCounts calls{};
  for (int rep = 0; rep <= repetitions; ++rep) {
    for (size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[(k + rep) % sides.size()];
      Wipe(copy);
      ResetRegistryCallCounts();
      ResetRegistryRequests();
      const double start = Now();
      const LONG result = side.copy(source.c_str(), copy.c_str());
      const double seconds = Now() - start;
      const unsigned long requests = RegistryRequests();
      if (result != ERROR_SUCCESS) return Fail("copy", side.name, result);
      if (rep > 0) {
        side.seconds.push_back(seconds);
        continue;
      }
      if (&side == &sides[0]) calls = registryCalls;
      side.requests = requests;
      test_support::RegTree copied;
      if (!test_support::ReadRegTree(HKEY_CURRENT_USER, copy, &copied) || copied != tree.tree)
        return Fail("copy check", side.name, 0);
    }
  }
  Wipe(copy);
  Wipe(source);
  Report("copy", tree, sides, CallFields(SplitCalls(calls, tree), calls));
  return true;
}

bool MeasureDelete(const BenchTree& tree, int repetitions) {
  const std::string source = Path("Source"), victim = Path("Victim");
  Wipe(source);
  if (!test_support::WriteRegTree(HKEY_CURRENT_USER, source, tree.tree)) return Fail("writing", "bench", 0);
  std::vector<Side> sides = DeleteSides();
  RegistryCallCounts calls{};
  for (int rep = 0; rep <= repetitions; ++rep) {
    for (size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[(k + rep) % sides.size()];
      LONG result = ProductCopy(source.c_str(), victim.c_str());
      if (result != ERROR_SUCCESS) return Fail("copy before a delete", side.name, result);
      ResetRegistryCallCounts();
      ResetRegistryRequests();
      const double start = Now();
      result = side.remove(victim.c_str());
      const double seconds = Now() - start;
      const unsigned long requests = RegistryRequests();
      if (result != ERROR_SUCCESS) return Fail("delete", side.name, result);
      if (rep > 0) {
        side.seconds.push_back(seconds);
        continue;
      }
      if (&side == &sides[0]) calls = registryCalls;
      side.requests = requests;
      if (test_support::RegKeyExists(HKEY_CURRENT_USER, victim)) return Fail("delete check", side.name, 0);
    }
  }
  Wipe(victim);
  Wipe(source);
  CallFigures figures{double(calls.Total()) / tree.Keys(), 0.0};
  Report("delete", tree, sides, CallFields(figures, calls));
  return true;
}

// Cost growth: copies of one key of 1k, 10k and 100k values, the sizes taken
// in turn, each figure the time per value. SHCopyKeyA copies the same keys
// beside the product, so that growth of the platform's own cost (a larger
// registry in the server) shows as such.
bool MeasureGrowth(int repetitions) {
  const BenchTree trees[] = {ManyValues(1000, "1k values"), ManyValues(10000, "10k values"),
                             ManyValues(100000, "100k values")};
  const size_t count = sizeof trees / sizeof trees[0];
  LONG (*const copies[2])(const char*, const char*) = {ProductCopy, ShellCopy};
  std::vector<double> perValue[2][count];
  for (size_t i = 0; i < count; ++i) {
    const std::string source = Path("Source " + std::to_string(i));
    Wipe(source);
    if (!test_support::WriteRegTree(HKEY_CURRENT_USER, source, trees[i].tree))
      return Fail("writing", "bench", 0);
  }
  const std::string copy = Path("Copy");
  for (int rep = 0; rep <= repetitions; ++rep) {
    for (size_t k = 0; k < count; ++k) {
      const size_t i = (k + rep) % count;
      const std::string source = Path("Source " + std::to_string(i));
      for (size_t c = 0; c < 2; ++c) {
        const size_t side = (c + rep) % 2;
        Wipe(copy);
        const double start = Now();
        const LONG result = copies[side](source.c_str(), copy.c_str());
        const double seconds = Now() - start;
        if (result != ERROR_SUCCESS) return Fail("copy", trees[i].label.c_str(), result);
        if (rep > 0) perValue[side][i].push_back(seconds / trees[i].Values());
      }
    }
  }
  Wipe(copy);
  for (size_t i = 0; i < count; ++i) Wipe(Path("Source " + std::to_string(i)));

  for (size_t i = 1; i < count; ++i) {
    char goal[80];
    snprintf(goal, sizeof goal, "flat: <= %.2fx the time per value at 1k values", kFlatGoal);
    char platform[160];
    snprintf(platform, sizeof platform,
             "\"platform\":{\"call\":\"SHCopyKeyA\",\"us_per_value\":%.4g,\"anchor_us_per_value\":%.4g,"
             "\"ratio\":%.3f}",
             Median(perValue[1][i]) * 1e6, Median(perValue[1][0]) * 1e6,
             Median(Ratios(perValue[1][i], perValue[1][0])));
    bench::Report({std::string("registry copy cost growth, ") + trees[i].label, goal, "us/value",
                   trees[0].label, false, kFlatGoal, platform},
                  Microseconds(perValue[0][i]), Microseconds(perValue[0][0]));
  }
  return true;
}

}  // namespace
}  // namespace registry_bench

int main(int argc, char** argv) {
  using namespace registry_bench;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
  const int repetitions = argc > 1 ? atoi(argv[1]) : kDefaultRepetitions;
  if (repetitions < 1) {
    printf("usage: registry_bench.exe [repetitions]\n");
    return 2;
  }
  HMODULE advapi = GetModuleHandleA("advapi32.dll");
  regCopyTree = reinterpret_cast<RegCopyTreeProc>(GetProcAddress(advapi, "RegCopyTreeA"));
  regDeleteTree = reinterpret_cast<RegDeleteTreeProc>(GetProcAddress(advapi, "RegDeleteTreeA"));

  if (!InstallRegistryRequestCounter()) printf("registry_bench: registry requests are not counted here\n");
  Wipe(kScratch);
  const BenchTree trees[] = {ThousandKeys(), ManyValues(10000, "1 key x 10000 values"), Chain(100)};
  bool ok = true;
  for (const BenchTree& tree : trees) ok = ok && MeasureCopy(tree, RepetitionsFor(tree, true, repetitions));
  for (const BenchTree& tree : trees)
    ok = ok && MeasureDelete(tree, RepetitionsFor(tree, false, repetitions));
  ok = ok && MeasureGrowth(repetitions);
  Wipe(kScratch);
  // The common parent goes only when no other benchmark left anything in it.
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Mirvo Bench");
  return ok ? 0 : 1;
}
