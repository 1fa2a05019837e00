// The launcher's command line: what makes a run unattended, which words are
// switches, what reaches the setup after "--", and the first problem found.
#include <gtest/gtest.h>

#include <string>

#include "launcher/start/launch_options.h"
#include "tests/support/case_name.h"

namespace {

using Problem = LaunchOptionsProblem;

// A row pairs one command line with every output that must come of it. The parser goes on after a
// problem, so a row that expects one still states what the other switches gave: "/Q /LOG=a"
// reports /Q and yet keeps "a" as the log.
struct OptionsCase {
  const char* name;
  std::string arguments;
  bool unattended;
  Problem problem;
  // The offending word without its quotes, cut to 63 characters: "/LOG=" takes 5 of them, so 58
  // characters of a 5000-character name are left.
  std::string problemWord;
  // Empty when no /LOG was accepted. When /LOG comes twice the first value stays, so "/LOG=a
  // /log=b" expects "a".
  std::string logPath;
  // The text after the separator. Blanks right after "--" are dropped, but inner blanks, quotes
  // and trailing blanks stay, because the setup reads this text by its own rules.
  std::string setupArguments;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const OptionsCase& row, std::ostream* out) { *out << row.name; }

// Holds no state: each row parses into a LaunchOptions of its own, so no row depends on another or
// on their order.
class ParseOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptions, ReadsTheWordsAsTheRulesSay) {
  const OptionsCase& c = GetParam();
  LaunchOptions options;
  // Starting from the opposite of the expected value makes a row fail if the parser leaves the
  // field alone.
  options.unattended = !c.unattended;  // must be overwritten
  ParseLaunchOptions(c.arguments.c_str(), &options);
  EXPECT_EQ(options.unattended, c.unattended);
  EXPECT_EQ(options.problem, c.problem);
  EXPECT_EQ(std::string(options.problemWord), c.problemWord);
  EXPECT_EQ(std::string(options.logPath), c.logPath);
  EXPECT_EQ(std::string(options.setupArguments), c.setupArguments);
  // The arguments point into the parsed text, never into a copy.
  if (!c.setupArguments.empty()) {
    EXPECT_GE(options.setupArguments, c.arguments.c_str());
    // Strictly below the end, since a text that is not empty has at least one character before the
    // terminator: in "-- /S" it starts at offset 3 of 5. Rows that expect no arguments are left
    // out, so the place of the pointer is not fixed for them.
    EXPECT_LT(options.setupArguments, c.arguments.c_str() + c.arguments.size());
  }
}

// The longest name accepted: MAX_PATH - 1 characters and the terminator fill exactly MAX_PATH.
const std::string kLongestLog(MAX_PATH - 1, 'l');
// One character more is refused whole: the row expects kValueTooLong and an empty log path, not a
// shortened name.
const std::string kTooLongLog(MAX_PATH, 'l');

// Switches match in either letter case and only as whole words, so /SILENT is not /S. The
// separator counts only as a bare word: "--" in quotes and --s are both unknown words. A problem
// does not hide the separator either, as the row with the 5000-character name still expects "-s"
// for the setup.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseOptions,
    testing::Values(
        OptionsCase{"NothingGiven", "", false, Problem::kNone, "", "", ""},
        OptionsCase{"SwitchS", "/S", true, Problem::kNone, "", "", ""},
        OptionsCase{"LowerCaseS", "/s", true, Problem::kNone, "", "", ""},
        OptionsCase{"BlanksAndTabsAround", " \t/S\t ", true, Problem::kNone, "", "", ""},
        OptionsCase{"SGivenTwiceMeansTheSame", "/S /s", true, Problem::kNone, "", "", ""},
        OptionsCase{"LogBeforeS", "/LOG=C:\\a.log /S", true, Problem::kNone, "", "C:\\a.log", ""},
        OptionsCase{"LowerCaseLog", "/s /log=C:\\a.log", true, Problem::kNone, "", "C:\\a.log",
                    ""},
        OptionsCase{"QuotedWordWithABlank", "/S \"/LOG=C:\\my logs\\a.log\"", true,
                    Problem::kNone, "", "C:\\my logs\\a.log", ""},
        OptionsCase{"QuotedValueWithABlank", "/S /LOG=\"C:\\my logs\\a.log\"", true,
                    Problem::kNone, "", "C:\\my logs\\a.log", ""},
        OptionsCase{"LongestLogName", "/S /LOG=" + kLongestLog, true, Problem::kNone, "",
                    kLongestLog, ""},
        OptionsCase{"SeparatorPassesTheRestAsItStands", "/S --  -s  \"x y\" /LOG=z ", true,
                    Problem::kNone, "", "", "-s  \"x y\" /LOG=z "},
        OptionsCase{"SeparatorWithNothingAfterIt", "/S --", true, Problem::kNone, "", "", ""},
        OptionsCase{"SeparatorWithBlanksOnly", "/S --   ", true, Problem::kNone, "", "", ""},
        OptionsCase{"SAfterTheSeparatorIsTheSetups", "-- /S", false, Problem::kNone, "", "",
                    "/S"},
        OptionsCase{"UnknownSwitch", "/S /Q", true, Problem::kUnknownSwitch, "/Q", "", ""},
        OptionsCase{"UnknownSwitchWithoutS", "/Q /LOG=a", false, Problem::kUnknownSwitch, "/Q",
                    "a", ""},
        OptionsCase{"LongerWordThanS", "/SILENT", false, Problem::kUnknownSwitch, "/SILENT", "",
                    ""},
        OptionsCase{"AStrayWord", "/S setup", true, Problem::kUnknownSwitch, "setup", "", ""},
        OptionsCase{"QuotedSeparatorIsAWord", "/S \"--\" -s", true, Problem::kUnknownSwitch,
                    "--", "", ""},
        OptionsCase{"SeparatorGluedToAWord", "/S --s", true, Problem::kUnknownSwitch, "--s", "",
                    ""},
        OptionsCase{"TheFirstProblemIsReported", "/S /X /LOG= /Y", true,
                    Problem::kUnknownSwitch, "/X", "", ""},
        OptionsCase{"LogGivenTwice", "/S /LOG=a /log=b", true, Problem::kRepeatedSwitch,
                    "/log=b", "a", ""},
        OptionsCase{"LogWithoutAFile", "/S /LOG=", true, Problem::kMissingValue, "/LOG=", "",
                    ""},
        OptionsCase{"LogWithEmptyQuotes", "/S /LOG=\"\"", true, Problem::kMissingValue, "/LOG=",
                    "", ""},
        OptionsCase{"LogWithoutEquals", "/S /LOG", true, Problem::kUnknownSwitch, "/LOG", "",
                    ""},
        OptionsCase{"LogNameTooLong", "/S /LOG=" + kTooLongLog, true, Problem::kValueTooLong,
                    ("/LOG=" + kTooLongLog).substr(0, 63), "", ""},
        OptionsCase{"LogNameFarTooLong", "/S /LOG=" + std::string(5000, 'x') + " -- -s", true,
                    Problem::kValueTooLong, ("/LOG=" + std::string(58, 'x')), "", "-s"}),
    test_support::CaseName());

// /SOURCE=<folder>: a run from a layout, unattended by itself, never beside
// /EXTRACT (which would make one).
struct SourceCase {
  const char* name;
  std::string arguments;
  // The conflict is reported whichever of /SOURCE and /EXTRACT comes first.
  Problem problem;
  // For a conflict this is the bare "/SOURCE=" in both orders, while a repeated switch is reported
  // with its value, as in "/SOURCE=D:\b".
  std::string problemWord;
  // Keeps the first folder given, also beside a conflict; empty when the value is missing or too
  // long.
  std::string sourceFolder;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const SourceCase& row, std::ostream* out) { *out << row.name; }

class SourceOption : public testing::TestWithParam<SourceCase> {};

TEST_P(SourceOption, NamesTheLayoutAndMakesTheRunUnattended) {
  const SourceCase& c = GetParam();
  LaunchOptions options;
  ParseLaunchOptions(c.arguments.c_str(), &options);
  // Holds for the refused values too: "/SOURCE=" without a folder or /S still makes the run
  // unattended, so the switch decides and not its value.
  EXPECT_TRUE(options.unattended);
  EXPECT_EQ(options.problem, c.problem);
  EXPECT_EQ(std::string(options.problemWord), c.problemWord);
  EXPECT_EQ(std::string(options.sourceFolder), c.sourceFolder);
  // The extract folder must be filled exactly when the row gives one, even though the two switches
  // conflict. The search minds letter case, so a new row has to write /EXTRACT= in capitals.
  EXPECT_EQ(std::string(options.extractFolder).empty(),
            c.arguments.find("/EXTRACT=") == std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, SourceOption,
    testing::Values(
        SourceCase{"AShareAlone", "/SOURCE=\\\\server\\share\\vel", Problem::kNone, "",
                   "\\\\server\\share\\vel"},
        SourceCase{"QuotedWithABlankAndTheEnginesSwitch",
                   "\"/SOURCE=C:\\my share\\vel\" /LOG=C:\\a.log -- -s", Problem::kNone, "",
                   "C:\\my share\\vel"},
        SourceCase{"LowerCase", "/source=D:\\layout", Problem::kNone, "", "D:\\layout"},
        SourceCase{"BesideS", "/S /SOURCE=D:\\layout", Problem::kNone, "", "D:\\layout"},
        SourceCase{"WithoutAFolder", "/SOURCE=", Problem::kMissingValue, "/SOURCE=", ""},
        SourceCase{"GivenTwice", "/SOURCE=D:\\a /SOURCE=D:\\b", Problem::kRepeatedSwitch,
                   "/SOURCE=D:\\b", "D:\\a"},
        SourceCase{"WithExtract", "/SOURCE=D:\\a /EXTRACT=D:\\b", Problem::kConflictingSwitch,
                   "/SOURCE=", "D:\\a"},
        SourceCase{"ExtractFirst", "/EXTRACT=D:\\b /S /SOURCE=D:\\a",
                   Problem::kConflictingSwitch, "/SOURCE=", "D:\\a"},
        SourceCase{"AFolderOfMaxPathCharacters", "/SOURCE=" + std::string(MAX_PATH, 's'),
                   Problem::kValueTooLong,
                   ("/SOURCE=" + std::string(MAX_PATH, 's')).substr(0, 63), ""}),
    test_support::CaseName());

// --- The /LOG file's place -------------------------------------------------

struct RootPathCase {
  const char* name;
  const char* fullPath;
  bool inRoot;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const RootPathCase& row, std::ostream* out) { *out << row.name; }

class LogPlace : public testing::TestWithParam<RootPathCase> {};

// The rows are judged by their text: none of these files or folders is created here.
TEST_P(LogPlace, InsideATemporaryRootIsToldApart) {
  EXPECT_EQ(LiesInTempRoot(GetParam().fullPath), GetParam().inRoot);
}

INSTANTIATE_TEST_SUITE_P(
    Log, LogPlace,
    testing::Values(
        RootPathCase{"InTheRoot", "C:\\~mirvo.tmp\\setup.log", true},
        RootPathCase{"AmongTheSetupsFiles", "C:\\~mirvo.tmp\\disk1\\SETUP.INI", true},
        RootPathCase{"TheRootItself", "C:\\~mirvo.tmp", true},
        RootPathCase{"AnyDrive", "q:\\~mirvo.tmp\\a.log", true},
        RootPathCase{"AnyLetterCase", "D:\\~MIRVO.TMP\\a.log", true},
        RootPathCase{"ATrailingDotThePlatformDrops", "C:\\~mirvo.tmp.\\a.log", true},
        RootPathCase{"TrailingBlanksAndDots", "C:\\~mirvo.tmp . .\\a.log", true},
        RootPathCase{"AWholePath", "\\\\?\\C:\\~mirvo.tmp\\a.log", true},
        RootPathCase{"ADevicePath", "\\\\.\\C:\\~mirvo.tmp\\a.log", true},
        RootPathCase{"ALongerName", "C:\\~mirvo.tmpx\\a.log", false},
        RootPathCase{"AShorterName", "C:\\~mirvo.tm\\a.log", false},
        RootPathCase{"AFolderOfThatNameDeeper", "C:\\logs\\~mirvo.tmp\\a.log", false},
        RootPathCase{"AFileBesideTheRoot", "C:\\~mirvo.tmp.log", false},
        RootPathCase{"TheDrivesRoot", "C:\\setup.log", false}),
    test_support::CaseName());

// A relative name is made full once, from the current folder at the start;
// one that lies in the temporary root is refused and leaves no log.
TEST(Log, ARelativeNameIsMadeFullFromTheCurrentFolderAtTheStart) {
  char current[MAX_PATH];
  // Without a current folder there is nothing to build the expected path from, and back() below
  // needs a text that is not empty.
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, current), 0u);
  const std::string folder = current;
  // Only a drive's root ends in a backslash: "C:\" gives "C:\setup.log", while "C:\work" needs one
  // added.
  const std::string expected =
      folder + (folder.back() == '\\' ? "" : "\\") + "setup.log";
  LaunchOptions options;
  ParseLaunchOptions("/S /LOG=setup.log", &options);
  // Works in place on the parsed options, so it has to come after the parse.
  ResolveLogPath(&options);
  EXPECT_EQ(options.problem, Problem::kNone);
  EXPECT_EQ(std::string(options.logPath), expected);

  // The same options are parsed into again, so the parse must replace the log path left by the run
  // before.
  ParseLaunchOptions("/S /LOG=C:\\~mirvo.tmp\\disk1\\SETUP.INI", &options);
  ResolveLogPath(&options);
  EXPECT_EQ(options.problem, Problem::kLogInTempRoot);
  // The word here is the path alone, without the "/LOG=" that the parser's own problems show.
  EXPECT_EQ(std::string(options.problemWord), "C:\\~mirvo.tmp\\disk1\\SETUP.INI");
  EXPECT_EQ(std::string(options.logPath), "");

  // An earlier problem stays the one reported; the log is still not kept.
  ParseLaunchOptions("/S /Q /LOG=C:\\~mirvo.tmp\\a.log", &options);
  ResolveLogPath(&options);
  // The run before left kLogInTempRoot in these options. Seeing /Q's problem shows that the parse
  // cleared the old one and that resolving did not write over the new one.
  EXPECT_EQ(options.problem, Problem::kUnknownSwitch);
  EXPECT_EQ(std::string(options.logPath), "");
}

struct ProgramNameCase {
  const char* name;
  // The whole command line, with the program's name in front.
  const char* commandLine;
  const char* arguments;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const ProgramNameCase& row, std::ostream* out) { *out << row.name; }

class ProgramName : public testing::TestWithParam<ProgramNameCase> {};

TEST_P(ProgramName, IsSkippedAsWindowsReadsIt) {
  // A closing quote ends the name even with no blank after it; a name without quotes ends at the
  // first blank or tab. Blanks before the arguments are skipped. A quote that is never closed
  // takes in the rest, and the result is then an empty text, not null.
  EXPECT_STREQ(SkipProgramName(GetParam().commandLine), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramName,
    testing::Values(ProgramNameCase{"Quoted", "\"C:\\a b\\MirvoDst.exe\"  /S", "/S"},
                    ProgramNameCase{"QuotedAndGlued", "\"C:\\MirvoDst.exe\"/S", "/S"},
                    ProgramNameCase{"Unquoted", "MirvoDst.exe\t/S -- x", "/S -- x"},
                    ProgramNameCase{"NameOnly", "MirvoDst.exe", ""},
                    ProgramNameCase{"UnterminatedQuote", "\"C:\\a b /S", ""}),
    test_support::CaseName());

}  // namespace
