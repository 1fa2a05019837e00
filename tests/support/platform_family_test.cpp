// Linked into every program that runs in both families (mirvo_add_wine_test
// with NINEX): the program's checks are worth something only if the family
// is the one its name asks for, so a prefix that lost its Windows 98 setting
// fails here instead of running the 9x cases as NT.
#include <gtest/gtest.h>

#include "tests/support/expected_family.h"

namespace {

TEST(PlatformFamily, IsTheOneTheProgramNameAsksFor) {
  EXPECT_EQ(test_support::ReportsNineX(), test_support::NamedForNineX());
}

}  // namespace
