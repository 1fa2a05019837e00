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
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const FitCase& row, std::ostream* out) { *out << row.name; }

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

// From a layout (/SOURCE) the program's path is the layout's, in quotes when
// it holds a blank: the room left for the arguments is what that path leaves.
struct FolderFitCase {
  const char* name;
  std::string folder;
  size_t length;
  bool fits;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const FolderFitCase& row, std::ostream* out) { *out << row.name; }

const std::string kShare = "\\\\server\\share";               // 14 characters
const std::string kShareWithABlank = "\\\\server\\my share";     // 17, quoted: 19
constexpr size_t kProgram = 16;                                   // "\disk1\setup.exe"

class SetupArgumentsFromAFolder : public testing::TestWithParam<FolderFitCase> {};

TEST_P(SetupArgumentsFromAFolder, FitWhatTheLayoutsPathLeaves) {
  const FolderFitCase& c = GetParam();
  std::string arguments(c.length, 'a');
  EXPECT_EQ(SetupCommandLineFits(arguments.c_str(), c.folder.c_str()), c.fits);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SetupArgumentsFromAFolder,
    testing::Values(
        FolderFitCase{"LongestFromAShare", kShare,
                      kSetupCommandLineSize - 1 - (14 + kProgram + 1), true},
        FolderFitCase{"OneTooManyFromAShare", kShare, kSetupCommandLineSize - (14 + kProgram + 1),
                      false},
        FolderFitCase{"LongestFromAQuotedShare", kShareWithABlank,
                      kSetupCommandLineSize - 1 - (19 + kProgram + 1), true},
        FolderFitCase{"OneTooManyFromAQuotedShare", kShareWithABlank,
                      kSetupCommandLineSize - (19 + kProgram + 1), false}),
    test_support::CaseName());

}  // namespace
