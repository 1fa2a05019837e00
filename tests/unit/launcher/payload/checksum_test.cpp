#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "tests/support/data_file_module.h"
#include "tests/support/process_tools.h"

namespace {

// The rule written out step by step, independently of the launcher's loop.
uint32_t ReferenceChecksum(const std::vector<unsigned char>& bytes) {
  uint64_t sum = 0;
  unsigned counter = 0;
  for (unsigned char b : bytes) {
    unsigned shift = counter % 16;
    sum = (sum + (static_cast<uint64_t>(b) << shift)) % 4294967296ull;
    counter = (sum % 2 == 1) ? shift + 13 : shift + 7;
  }
  return static_cast<uint32_t>(sum);
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(DistributiveChecksum, EmptyInputIsZero) { EXPECT_EQ(DistributiveChecksum("", 0), 0u); }

TEST(DistributiveChecksum, AbcUsesShifts0_13_10) {
  EXPECT_EQ(DistributiveChecksum("abc", 3), 904289u);
  EXPECT_EQ(DistributiveChecksum("abc", 3), 0x000DCC61u);
}

TEST(DistributiveChecksum, AgreesWithTheRuleOnATableOfInputs) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases = {
      {"one zero byte", {0}},
      {"one 0xFF byte", {0xFF}},
      {"high bytes shifted far wrap the sum", std::vector<unsigned char>(4096, 0xFF)},
      {"alternating parity", Bytes("\x01\x02\x01\x02\x01\x02\x01\x02")},
      {"text", Bytes("Velandrisca 1.4 Setup")},
  };
  std::vector<unsigned char> pseudo(100000);
  uint32_t x = 12345;
  for (auto& b : pseudo) {
    x = x * 1103515245u + 12345u;
    b = static_cast<unsigned char>(x >> 16);
  }
  cases.push_back({"100000 pseudo-random bytes", pseudo});

  for (const auto& c : cases) {
    EXPECT_EQ(DistributiveChecksum(c.bytes.data(), c.bytes.size()), ReferenceChecksum(c.bytes))
        << c.name;
  }
}

// The faster ways against the rule. Every way that can run here is checked;
// the wide one only where the processor and system allow it (everywhere a
// test machine of this project runs), the integer one everywhere.
struct Way {
  const char* name;
  uint32_t (*checksum)(const void*, size_t);
};

std::vector<Way> FastWays() {
  std::vector<Way> ways = {{"integer blocks", DistributiveChecksumByBlocks},
                           {"the launcher's choice", DistributiveChecksum}};
  if (WideChecksumAvailable()) ways.push_back({"SSE2 blocks", DistributiveChecksumByWideBlocks});
  return ways;
}

std::vector<unsigned char> PseudoRandom(size_t count, uint32_t seed) {
  std::vector<unsigned char> bytes(count);
  for (auto& b : bytes) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    b = static_cast<unsigned char>(seed >> 8);
  }
  return bytes;
}

// Inputs that steer the parity: a run of odd bytes flips it at every block,
// even bytes never do, 0xFF is the largest addend in every position.
struct Pattern {
  const char* name;
  unsigned char (*byte)(size_t index, uint32_t random);
};
const Pattern kPatterns[] = {
    {"random", [](size_t, uint32_t r) { return static_cast<unsigned char>(r); }},
    {"odd bytes", [](size_t, uint32_t r) { return static_cast<unsigned char>(r | 1); }},
    {"even bytes", [](size_t, uint32_t r) { return static_cast<unsigned char>(r & ~1u); }},
    {"all 0xFF", [](size_t, uint32_t) { return static_cast<unsigned char>(0xFF); }},
    {"runs of 37 odd then 53 even",
     [](size_t i, uint32_t r) {
       return static_cast<unsigned char>(i % 90 < 37 ? (r | 1) : (r & ~1u));
     }},
    {"odd only at block starts",
     [](size_t i, uint32_t r) { return static_cast<unsigned char>(i % 16 ? r & ~1u : r | 1); }},
};

TEST(DistributiveChecksum, FastWaysEqualTheRuleForEveryLengthAndStartAlignment) {
  constexpr size_t kMaxLength = 300;
  constexpr size_t kAlignments = 16;
  for (const Pattern& pattern : kPatterns) {
    std::vector<unsigned char> random = PseudoRandom(kMaxLength + kAlignments, 0x9E3779B9u);
    // 16 spare bytes before the data so that every start alignment exists
    // inside one buffer (the wide way reads unaligned).
    std::vector<unsigned char> buffer(kMaxLength + 2 * kAlignments);
    unsigned char* base = buffer.data() + (16 - reinterpret_cast<uintptr_t>(buffer.data()) % 16);
    for (size_t i = 0; i < kMaxLength + kAlignments; ++i) base[i] = pattern.byte(i, random[i]);
    for (size_t start = 0; start < kAlignments; ++start) {
      for (size_t length = 0; length <= kMaxLength; ++length) {
        const unsigned char* data = base + start;
        uint32_t expected = ReferenceChecksum({data, data + length});
        ASSERT_EQ(DistributiveChecksumByRule(data, length), expected)
            << pattern.name << ", start " << start << ", length " << length;
        for (const Way& way : FastWays()) {
          ASSERT_EQ(way.checksum(data, length), expected)
              << way.name << ", " << pattern.name << ", start " << start << ", length "
              << length;
        }
      }
    }
  }
}

TEST(DistributiveChecksum, FastWaysEqualTheRuleOnLongInputs) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases = {
      {"1 MiB pseudo-random plus 7", PseudoRandom((1u << 20) + 7, 1)},
      {"1 MiB of 0xFF", std::vector<unsigned char>(1u << 20, 0xFF)},
      {"1 MiB of 0x01 (parity flips every block)", std::vector<unsigned char>(1u << 20, 0x01)},
      {"1 MiB of 0xFE (parity never flips)", std::vector<unsigned char>(1u << 20, 0xFE)},
  };
  for (const Case& c : cases) {
    uint32_t expected = ReferenceChecksum(c.bytes);
    for (const Way& way : FastWays())
      EXPECT_EQ(way.checksum(c.bytes.data(), c.bytes.size()), expected) << way.name << ", " << c.name;
  }
}

// The embedded payload of the launcher built with this manifest (the stand-in
// distribution's, whatever a packager embeds in the delivered one): every way
// gives the checksum the manifest stores, for every file.
TEST(DistributiveChecksum, FastWaysGiveTheStoredChecksumsOfTheEmbeddedPayload) {
  test_support::DataFileModule module(test_support::BuildPath(test_support::kStandinLauncher));
  const HMODULE launcher = module.Get();
  ASSERT_NE(launcher, nullptr);
  size_t files = 0, bytes = 0;
  for (uint32_t f = 0; f < kDistributiveTopCount; ++f) {
    const DistributiveEntry& folder = kDistributiveTop[f];
    for (uint32_t i = 0; i < folder.size; ++i) {
      const DistributiveEntry& file = folder.children[i];
      HRSRC found = FindResourceA(launcher, MAKEINTRESOURCEA(file.resourceId),
                                  MAKEINTRESOURCEA(kDistributiveResourceType));
      ASSERT_NE(found, nullptr) << file.name;
      ASSERT_GE(SizeofResource(launcher, found), file.size) << file.name;
      const void* data = LockResource(LoadResource(launcher, found));
      ASSERT_NE(data, nullptr) << file.name;
      EXPECT_EQ(DistributiveChecksumByRule(data, file.size), file.checksum) << file.name;
      for (const Way& way : FastWays())
        EXPECT_EQ(way.checksum(data, file.size), file.checksum) << way.name << ", " << file.name;
      ++files;
      bytes += file.size;
    }
  }
  EXPECT_GT(files, 0u);
  EXPECT_GT(bytes, 0u);
}

}  // namespace
