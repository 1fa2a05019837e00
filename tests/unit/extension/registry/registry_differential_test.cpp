// CopyRegistryTree against the platform's own copy (SHCopyKeyA) on a random
// tree: both destinations must come out identical, and equal to the source.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "extension/registry/registry_tree.h"
#include "tests/unit/extension/registry/registry_test_fixture.h"

namespace registry_tests {
namespace {

using test_support::RegTree;
using test_support::RegValue;

constexpr unsigned kSeed = 1402;
constexpr size_t kKeys = 400;
constexpr int kDepth = 8;

class RandomTree {
 public:
  explicit RandomTree(unsigned seed) : random_(seed) {}

  RegTree Make() {
    RegTree tree;
    tree[""] = Values();
    std::vector<std::pair<std::string, int>> parents{{"", 0}};
    while (tree.size() < kKeys) {
      const auto parent = parents[Pick(parents.size())];
      if (parent.second >= kDepth) continue;
      std::string name = Name(parent.first, tree);
      std::string path = parent.first.empty() ? name : parent.first + "\\" + name;
      tree[path] = Values();
      parents.push_back({path, parent.second + 1});
    }
    return tree;
  }

 private:
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  // Words with spaces and mixed case, unique among siblings without regard
  // to case, as the registry requires.
  std::string Name(const std::string& parent, const RegTree& tree) {
    static const char* const words[] = {"Album", "photo", "Zoom", "view", "Search", "General",
                                        "Recent Files", "tHumbs", "Slide Show", "A", "b", "Z9"};
    for (;;) {
      std::string name = words[Pick(std::size(words))];
      if (Pick(2)) name += std::string(" ") + words[Pick(std::size(words))];
      if (Pick(3) == 0) name += " " + std::to_string(Pick(1000));
      if (Pick(4) == 0)
        for (char& c : name) c = static_cast<char>(Pick(2) ? toupper(c) : tolower(c));
      std::string path = parent.empty() ? name : parent + "\\" + name;
      bool clash = false;
      for (const auto& entry : tree) clash = clash || lstrcmpiA(entry.first.c_str(), path.c_str()) == 0;
      if (!clash) return name;
    }
  }

  std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(Pick(256));
    return s;
  }

  // Printable text: string types are stored as Unicode and converted back,
  // which only plain ASCII survives unchanged in every code page.
  std::string Text(size_t n) {
    std::string s(n, ' ');
    for (char& c : s) c = static_cast<char>(' ' + Pick(95));
    return s;
  }

  size_t Size() {
    switch (Pick(10)) {
      case 0: return 0;
      case 1: return 2000 + Pick(6000);
      default: return Pick(64);
    }
  }

  test_support::RegKeyValues Values() {
    test_support::RegKeyValues values;
    size_t count = Pick(6);
    for (size_t i = 0; i < count; ++i) {
      std::string name = Pick(8) == 0 ? std::string() : "Value " + std::to_string(i) +
                                                            (Pick(2) ? " Mixed" : " lower");
      RegValue value;
      switch (Pick(7)) {
        case 0: value = {REG_SZ, Text(Size()) + std::string(1, '\0')}; break;
        case 1: value = {REG_EXPAND_SZ, "%TEMP%\\" + Text(Pick(40)) + std::string(1, '\0')}; break;
        case 2: value = {REG_MULTI_SZ, Text(5) + std::string(1, '\0') + Text(Pick(30)) +
                                           std::string(2, '\0')}; break;
        case 3: value = {REG_DWORD, Bytes(4)}; break;
        case 4: value = {REG_BINARY, Bytes(Size())}; break;
        case 5: value = {REG_NONE, Bytes(Size())}; break;
        default: value = {static_cast<DWORD>(0x100 + Pick(16)), Bytes(Size())}; break;
      }
      values[name] = value;
    }
    return values;
  }

  std::mt19937 random_;
};

class RegistryDifferential : public RegistryTest {};

TEST_F(RegistryDifferential, CopyMatchesThePlatformsCopyOnARandomTree) {
  const RegTree tree = RandomTree(kSeed).Make();
  Write("Source", tree);
  ASSERT_EQ(Read("Source"), tree) << "the fixture tree was stored as generated";
  size_t deepest = 0;
  for (const auto& entry : tree)
    deepest = std::max<size_t>(deepest, std::count(entry.first.begin(), entry.first.end(), '\\') +
                                            (entry.first.empty() ? 0 : 1));
  std::printf("random tree: %zu keys, %zu values, depth %zu, seed %u\n", tree.size(),
              test_support::CountValues(tree), deepest, kSeed);

  ASSERT_EQ(CopyRegistryTree(HKEY_CURRENT_USER, Path("Source").c_str(), HKEY_CURRENT_USER,
                             Path("Ours").c_str()),
            ERROR_SUCCESS);
  HKEY platform = OpenKey("Platform");
  ASSERT_EQ(SHCopyKeyA(HKEY_CURRENT_USER, Path("Source").c_str(), platform, 0), ERROR_SUCCESS);

  const RegTree ours = Read("Ours");
  EXPECT_EQ(ours, Read("Platform"));
  EXPECT_EQ(ours, tree);
}

}  // namespace
}  // namespace registry_tests
