// How a version subkey's name is read: two numbers as the C library reads
// unsigned numbers, each taken modulo 65536.
#include <gtest/gtest.h>

#include "extension/check/preinstall_check.h"

namespace {

struct VersionNameCase {
  const char* what;
  const char* name;
  DWORD version;
};

const VersionNameCase kCases[] = {
    {"1.4 is this release", "1.4", 0x10004},
    {"leading zeros are part of the numbers", "01.04", 0x10004},
    {"a third part is ignored", "1.2.3", 0x10002},
    {"1.10.000 on its own reads as 1.10", "1.10.000", 0x1000A},
    {"2.0 has major version 2", "2.0", 0x20000},
    {"0.9 has major version 0", "0.9", 0x9},
    {"a dot with nothing after it spells nothing", "1.", 0},
    {"a letter after the dot spells nothing", "1.x", 0},
    {"a letter after the minor number spells nothing", "1.4b", 0},
    {"a word spells nothing", "General", 0},
    {"an empty name spells nothing", "", 0},
    {"no major number spells nothing", ".4", 0},
    {"a major number without a dot spells nothing", "14", 0},
    {"a comma is not a dot", "1,4", 0},
    {"white space before each number is skipped", " \t\n\v\f\r1.\t\n\v\f\r 4", 0x10004},
    {"white space after the major number ends it", "1 .4", 0},
    {"white space after the minor number spoils it", "1.4 ", 0},
    {"a trailing dot after the minor number is allowed", "1.4.", 0x10004},
    {"anything after a second dot is ignored", "1.4.beta 2", 0x10004},
    {"one plus sign per number is allowed", "+1.+4", 0x10004},
    {"two signs spell nothing", "+-1.4", 0},
    {"a sign without digits spells nothing", "1.-", 0},
    {"white space between sign and digits spells nothing", "- 1.4", 0},
    {"a minus negates the major modulo 2^32", "-1.4", 0xFFFF0004},
    {"a minus negates the minor modulo 2^32", "1.-4", 0x1FFFC},
    {"numbers are taken modulo 65536", "65537.65540", 0x10004},
    {"2^32 - 1 is still read exactly", "4294967295.0", 0xFFFF0000},
    {"a value beyond 32 bits saturates", "4294967296.1", 0xFFFF0001},
    {"digits go on being read after saturation", "99999999999999999999.5", 0xFFFF0005},
    {"a minus before a saturated value gives 1", "-99999999999.0", 0x10000},
    {"a minus before 2^32 - 1 gives 1", "-4294967295.2", 0x10002},
    {"a saturated minor still needs a dot or the end", "1.99999999999x", 0},
    {"a saturated minor before the end", "1.99999999999", 0x1FFFF},
};

TEST(ParseVersionKey, ReadsNamesByTheNumberRules) {
  for (const VersionNameCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParseVersionKey(c.name), c.version) << "\"" << c.name << "\"";
  }
}

}  // namespace
