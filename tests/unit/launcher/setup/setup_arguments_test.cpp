// Which argument lists fit the setup's command line.
#include <gtest/gtest.h>

#include <string>

#include "launcher/setup/setup_launch.h"
#include "tests/support/case_name.h"

namespace {

// "X:\~mirvo.tmp\disk1\setup.exe" and one space before the arguments.
constexpr size_t kSetupPathAndSpace = 29 + 1;

struct FitCase {
  const char* name;
  size_t length;
  bool fits;
};

class SetupArguments : public testing::TestWithParam<FitCase> {};

TEST_P(SetupArguments, FitTheCommandLineOrAreRefused) {
  std::string arguments(GetParam().length, 'a');
  EXPECT_EQ(SetupCommandLineFits(arguments.c_str()), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SetupArguments,
    testing::Values(FitCase{"None", 0, true}, FitCase{"EngineSwitch", 2, true},
                    FitCase{"Longest", kSetupCommandLineSize - 1 - kSetupPathAndSpace, true},
                    FitCase{"OneTooMany", kSetupCommandLineSize - kSetupPathAndSpace, false},
                    FitCase{"FarTooMany", 40000, false}),
    test_support::CaseName());

}  // namespace
