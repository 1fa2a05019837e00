#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/distributive_checksum.h"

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

}  // namespace
