// The tests' listing reader reads a listing as the packer does: what the
// whole runs compare an expansion with is what the launcher was packed from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/distribution_listing.h"
#include "tests/support/temp_folder.h"

namespace {

using Files = std::vector<std::string>;

struct ListingCase {
  const char* name;
  std::string text;
  Files files;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const ListingCase& row, std::ostream* out) { *out << row.name; }

class ListingReader : public testing::TestWithParam<ListingCase> {};

TEST_P(ListingReader, ReadsEachLineByThePackersRule) {
  test_support::TempFolder folder;
  ASSERT_TRUE(test_support::WriteFileBytes(folder.Path() + "\\listing.txt", GetParam().text));
  EXPECT_EQ(test_support::ReadListing(folder.Path()), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ListingReader,
    testing::Values(
        ListingCase{"InOrder", "disk1/setup.exe\ndisk2/data2.cab\n",
                    {"disk1\\setup.exe", "disk2\\data2.cab"}},
        ListingCase{"WindowsLineEnds", "disk1/setup.exe\r\ndisk1/os.dat\r\n",
                    {"disk1\\setup.exe", "disk1\\os.dat"}},
        ListingCase{"BlanksTabsAndReturnsAtTheEnd", "disk1/setup.exe \t\r\ndisk1/os.dat\t\n",
                    {"disk1\\setup.exe", "disk1\\os.dat"}},
        ListingCase{"EmptyAndBlankLinesNameNothing", "\ndisk1/setup.exe\n \n\t\r\n\n",
                    {"disk1\\setup.exe"}},
        ListingCase{"NoLineEndAfterTheLast", "disk1/setup.exe", {"disk1\\setup.exe"}},
        // No comments: the packer packs such a line as a folder named "#1".
        ListingCase{"AHashIsAName", "#1/notes.txt\ndisk1/setup.exe\n",
                    {"#1\\notes.txt", "disk1\\setup.exe"}},
        ListingCase{"ABlankInsideANameStays", "disk1/read me.txt\n", {"disk1\\read me.txt"}}),
    test_support::CaseName());

TEST(ListingReader, NoListingReadsAsNothingAndNothingNeverMatches) {
  test_support::TempFolder folder;
  EXPECT_EQ(test_support::ReadListing(folder.Path()), Files{});
  EXPECT_NE(test_support::ExpandedDifferences(folder.Path(), folder.Path(), Files{}), Files{});
}

}  // namespace
