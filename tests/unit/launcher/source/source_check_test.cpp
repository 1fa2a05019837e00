// The check of a /SOURCE layout against the launcher's manifest: a copy of
// the stand-in distribution, laid out as /EXTRACT lays it out, changed per
// case, and every problem the check reports; and the checksum read in pieces
// against the rule over the whole file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/source/source_check.h"
#include "tests/support/case_name.h"
#include "tests/support/distribution_listing.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::TempFolder;

// One reported problem, with its path relative to the layout folder; the path is empty when the
// layout folder itself is meant. The comparison lets whole lists be checked at once, order
// included, and the output operator below lets gtest print them readably when they differ.
struct Found {
  SourceProblem problem;
  std::string path;
  bool operator==(const Found& other) const {
    return problem == other.problem && path == other.path;
  }
};

// The names are indexed by the enum's value, so they must follow the order of SourceProblem; a
// value added there needs a name here, or the index runs past the array.
std::ostream& operator<<(std::ostream& out, const Found& found) {
  static const char* const kNames[] = {"missing", "extra", "changed", "unreadable",
                                       "not checked"};
  return out << kNames[static_cast<int>(found.problem)] << " " << found.path;
}

// The context is the vector that Check hands over. The path is copied into a std::string, so
// nothing depends on how long the caller's pointer stays good, and the problems stay in the order
// they were reported.
void Collect(void* context, SourceProblem problem, const char* path) {
  static_cast<std::vector<Found>*>(context)->push_back({problem, path});
}

// A layout as /EXTRACT makes it: every listed file of the stand-in
// distribution in <layout>\diskN.
class SourceLayout : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDistributiveList(top_, kDistributiveTop, kDistributiveTopCount));
    const std::string distribution = test_support::BuildPath("standin-distribution");
    listed_ = test_support::ReadListing(distribution);
    ASSERT_FALSE(listed_.empty());
    ASSERT_TRUE(CreateDirectoryA(layout_.c_str(), nullptr));
    for (const std::string& file : listed_) {
      // The part before the first backslash is the disk folder: "disk1\data1.cab" gives "disk1".
      const std::string folder = layout_ + "\\" + file.substr(0, file.find('\\'));
      // The result is ignored on purpose: from the second file of a disk on, the folder is already
      // there and the call fails. A folder that really couldn't be made shows up in the copy that
      // follows, which must succeed.
      CreateDirectoryA(folder.c_str(), nullptr);
      ASSERT_TRUE(CopyFileA((distribution + "\\" + file).c_str(),
                            (layout_ + "\\" + file).c_str(), TRUE))
          << file;
    }
  }

  // Runs the check over the layout as it stands now, so a test makes its change first. A count
  // that differs from the number of callbacks fails the test but still returns the list, so both
  // mistakes are shown.
  std::vector<Found> Check() {
    std::vector<Found> found;
    const size_t count = CheckSourceLayout(top_, layout_.c_str(), Collect, &found);
    EXPECT_EQ(count, found.size()) << "the count is the number reported";
    return found;
  }

  std::string At(const std::string& relative) const { return layout_ + "\\" + relative; }

  DistributiveList top_;
  // Must stay declared before layout_, whose initialiser calls it: members are initialised in the
  // order of declaration.
  TempFolder temp_;
  std::string layout_ = temp_.Join("share");
  std::vector<std::string> listed_;
};

TEST_F(SourceLayout, ALayoutAsExtractMakesItHasNoProblem) { EXPECT_EQ(Check(), std::vector<Found>{}); }

TEST_F(SourceLayout, TheCheckLeavesTheLayoutAsItWas) {
  const std::set<std::string> before = test_support::TreeBelow(layout_);
  Check();
  EXPECT_EQ(test_support::TreeBelow(layout_), before);
  EXPECT_EQ(test_support::ExpandedDifferences(
                layout_, test_support::BuildPath("standin-distribution"), listed_),
            std::vector<std::string>{});
}

// Flips the lowest bit of one byte of a file in place.
bool FlipByte(const std::string& path, LONG offset) {
  std::string bytes;
  // An offset at or past the end is refused, so that a case whose file is too short fails at its
  // change and doesn't go on to check an untouched layout.
  if (!test_support::ReadFileBytes(path, &bytes) || offset >= static_cast<LONG>(bytes.size()))
    return false;
  // An exclusive or with 1 always gives a different byte (0x4D becomes 0x4C) and keeps the length,
  // so only the contents can give the change away.
  bytes[offset] = static_cast<char>(bytes[offset] ^ 1);
  return test_support::WriteFileBytes(path, bytes);
}

// Only the sign of the second argument counts: a negative one drops the last byte, a positive one
// appends a zero byte, and 0 writes the file back as it was.
bool Resize(const std::string& path, int by) {
  std::string bytes;
  if (!test_support::ReadFileBytes(path, &bytes)) return false;
  if (by < 0) bytes.resize(bytes.size() - 1);
  if (by > 0) bytes.push_back('\0');
  return test_support::WriteFileBytes(path, bytes);
}

// The change is a plain function pointer, so the lambdas in the table can't capture anything and
// get the layout's path as their argument. It returns false when the change couldn't be made. The
// expected problems are listed in the order they must be reported.
struct LayoutCase {
  const char* name;
  bool (*change)(const std::string& layout);
  std::vector<Found> found;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LayoutCase& row, std::ostream* out) { *out << row.name; }

// An entry of the wrong kind counts as changed, not as missing or extra. A disk folder that is
// gone or replaced by a file is reported once under its own name, without a line for each file
// that belonged in it.
const LayoutCase kLayoutCases[] = {
    {"one changed byte in setup.exe",
     [](const std::string& l) { return FlipByte(l + "\\disk1\\SETUP.EXE", 100); },
     {{SourceProblem::kChanged, "disk1\\SETUP.EXE"}}},
    {"the last byte of the last file changed",
     [](const std::string& l) {
       // Read only for its length, which gives the offset of the last byte: a file of 50 bytes is
       // flipped at 49.
       std::string bytes;
       return test_support::ReadFileBytes(l + "\\disk1\\setup.lid", &bytes) &&
              FlipByte(l + "\\disk1\\setup.lid", static_cast<LONG>(bytes.size()) - 1);
     },
     {{SourceProblem::kChanged, "disk1\\setup.lid"}}},
    {"a file one byte short",
     [](const std::string& l) { return Resize(l + "\\disk1\\data1.cab", -1); },
     {{SourceProblem::kChanged, "disk1\\data1.cab"}}},
    {"a file one byte long",
     [](const std::string& l) { return Resize(l + "\\disk1\\data1.cab", 1); },
     {{SourceProblem::kChanged, "disk1\\data1.cab"}}},
    {"a missing file",
     [](const std::string& l) { return DeleteFileA((l + "\\disk1\\_sys1.cab").c_str()) != 0; },
     {{SourceProblem::kMissing, "disk1\\_sys1.cab"}}},
    {"an extra file in a disk folder",
     [](const std::string& l) { return test_support::WriteFileBytes(l + "\\disk2\\notes.txt", "x"); },
     {{SourceProblem::kExtra, "disk2\\notes.txt"}}},
    {"an extra file beside the disk folders",
     [](const std::string& l) { return test_support::WriteFileBytes(l + "\\setup.iss", "x"); },
     {{SourceProblem::kExtra, "setup.iss"}}},
    {"an extra empty folder",
     [](const std::string& l) { return CreateDirectoryA((l + "\\disk5").c_str(), nullptr) != 0; },
     {{SourceProblem::kExtra, "disk5"}}},
    {"a folder inside a disk folder",
     [](const std::string& l) {
       return CreateDirectoryA((l + "\\disk1\\more").c_str(), nullptr) != 0;
     },
     {{SourceProblem::kExtra, "disk1\\more"}}},
    {"a folder where a file belongs",
     [](const std::string& l) {
       // The file has to go first, since a folder can't be created under a name that is still
       // taken.
       return DeleteFileA((l + "\\disk1\\os.dat").c_str()) &&
              CreateDirectoryA((l + "\\disk1\\os.dat").c_str(), nullptr);
     },
     {{SourceProblem::kChanged, "disk1\\os.dat"}}},
    {"a file where a disk folder belongs",
     [](const std::string& l) {
       return test_support::RemoveFolderTree(l + "\\disk4") &&
              test_support::WriteFileBytes(l + "\\disk4", "x");
     },
     {{SourceProblem::kChanged, "disk4"}}},
    {"a missing disk folder",
     [](const std::string& l) { return test_support::RemoveFolderTree(l + "\\disk3"); },
     {{SourceProblem::kMissing, "disk3"}}},
    {"names in another letter case are the same names",
     [](const std::string& l) {
       // Each rename goes by way of a third name, because the old and the new name differ only in
       // letter case and so mean the same entry to a file system that ignores case.
       return MoveFileA((l + "\\disk1\\SETUP.EXE").c_str(), (l + "\\disk1\\tmp.exe").c_str()) &&
              MoveFileA((l + "\\disk1\\tmp.exe").c_str(), (l + "\\disk1\\setup.exe").c_str()) &&
              MoveFileA((l + "\\disk2").c_str(), (l + "\\tmp").c_str()) &&
              MoveFileA((l + "\\tmp").c_str(), (l + "\\DISK2").c_str());
     },
     {}},
    {"each problem is reported, an extra before the folder's own files",
     [](const std::string& l) {
       // The expected order is not alphabetical, as '_' sorts before 'l' in ASCII, so a check that
       // sorted its findings would fail this row.
       return test_support::WriteFileBytes(l + "\\disk1\\extra.bin", "x") &&
              DeleteFileA((l + "\\disk1\\lang.dat").c_str()) &&
              FlipByte(l + "\\disk1\\_setup.dll", 0);
     },
     {{SourceProblem::kExtra, "disk1\\extra.bin"},
      {SourceProblem::kMissing, "disk1\\lang.dat"},
      {SourceProblem::kChanged, "disk1\\_setup.dll"}}},
    {"no layout folder at all",
     [](const std::string& l) { return test_support::RemoveFolderTree(l); },
     {{SourceProblem::kMissing, ""}}},
};

// Takes WithParamInterface and not TestWithParam, because SourceLayout already derives from
// testing::Test and a second such base would make the fixture ambiguous.
class ChangedLayout : public SourceLayout, public testing::WithParamInterface<LayoutCase> {};

TEST_P(ChangedLayout, IsReportedForEachFileThatDiffers) {
  // Each row gets a fresh layout from SetUp, so the changes don't add up from row to row. A change
  // that failed stops the row here.
  ASSERT_TRUE(GetParam().change(layout_));
  EXPECT_EQ(Check(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangedLayout, testing::ValuesIn(kLayoutCases),
                         test_support::CaseName());

TEST_F(SourceLayout, AFileThatCannotBeOpenedIsUnreadable) {
  // Open without sharing: nobody else may read it while this lasts.
  HANDLE held = CreateFileA(At("disk1\\DATA.TAG").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::vector<Found> found = Check();
  // Closed before the fixture goes away: a file held without delete sharing couldn't be removed
  // along with the temporary folder.
  CloseHandle(held);
  EXPECT_EQ(found, (std::vector<Found>{{SourceProblem::kUnreadable, "disk1\\DATA.TAG"}}));
}

// --- The checksum in pieces ----------------------------------------------------

struct PieceCase {
  const char* name;
  size_t size;
  DWORD piece;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const PieceCase& row, std::ostream* out) { *out << row.name; }

// The sizes lie on and around the edges of a block. 1000 bytes are 62 blocks and 8 bytes over, or
// 31 pieces of 32 and the same 8 bytes. In the last row 4099 bytes remain after the first piece,
// 256 blocks and 3 bytes, so a sum carried over from a full piece meets a partial block.
const PieceCase kPieceCases[] = {
    {"an empty file", 0, 16},
    {"less than a block", 15, 16},
    {"one block", 16, 16},
    {"a block and a byte", 17, 16},
    {"many blocks of one block's pieces", 1000, 16},
    {"pieces of two blocks", 1000, 32},
    {"pieces larger than the file", 1000, 4096},
    {"a megabyte and more in the launcher's own pieces", kSourceReadSize + 4099,
     kSourceReadSize},
};

class PieceSums : public testing::TestWithParam<PieceCase> {};

TEST_P(PieceSums, GiveTheRulesSumOverTheWholeFile) {
  const PieceCase& c = GetParam();
  // Bytes whose running sum turns odd and even again and again.
  std::string bytes(c.size, '\0');
  uint32_t x = 12345;
  for (char& b : bytes) {
    // A fixed seed gives the same bytes in each run, and the unsigned arithmetic wraps by
    // definition. The byte is taken from bit 16 upwards because the lowest bits of such a
    // generator repeat after very few steps; bit 0 merely alternates.
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 16);
  }
  TempFolder temp;
  const std::string path = temp.Join("piece.bin");
  ASSERT_TRUE(test_support::WriteFileBytes(path, bytes));
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Starts as a recognisable value, so that a call that reports success without storing a sum is
  // noticed, even for the empty file.
  uint32_t checksum = 0xdeadbeef;
  const bool summed = ChecksumOpenFile(file, static_cast<uint32_t>(c.size), &checksum, c.piece);
  CloseHandle(file);
  ASSERT_TRUE(summed);
  EXPECT_EQ(checksum, DistributiveChecksumByRule(bytes.data(), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Rows, PieceSums, testing::ValuesIn(kPieceCases),
                         test_support::CaseName());

TEST(PieceSums, AFileShorterThanItsSizeAndAPieceNotOfWholeBlocksAreRefused) {
  TempFolder temp;
  const std::string path = temp.Join("short.bin");
  ASSERT_TRUE(test_support::WriteFileBytes(path, std::string(100, 'a')));
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  uint32_t checksum = 0xdeadbeef;
  EXPECT_FALSE(ChecksumOpenFile(file, 101, &checksum, 64)) << "one byte short";
  // Back to the start, since the call before may have read on. Otherwise the next one could fail
  // for lack of bytes and prove nothing about the piece of 24, which is one and a half blocks.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  EXPECT_FALSE(ChecksumOpenFile(file, 100, &checksum, 24)) << "24 is no whole number of blocks";
  CloseHandle(file);
  EXPECT_EQ(checksum, 0xdeadbeefu) << "nothing handed back";
}

}  // namespace
