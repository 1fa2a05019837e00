// Runs in a prefix whose only fixed drive is C: with 3 MB (see
// full_drive_prefix.sh): the user answers the no-space question with OK and
// the drive fills up while a file is being written.
#include <gtest/gtest.h>

#include "distributive_totals.h"
#include "launcher/temp_root/drive_choice.h"
#include "tests/support/case_name.h"
#include "tests/system/end_to_end/launcher_run.h"
#include "tests/system/end_to_end/root_tree.h"

namespace end_to_end {
namespace {

using namespace test_support;
using Paths = std::set<std::string>;

constexpr char kFiller[] = "C:\\filler.bin";

ULONGLONG FreeOnC() {
  ULARGE_INTEGER available{}, total{}, free{};
  GetDiskFreeSpaceExA("C:\\", &available, &total, &free);
  return available.QuadPart;
}

// Takes up all but `room` bytes of C: (nothing when room is 0).
bool LeaveRoom(ULONGLONG room) {
  if (room == 0) return true;
  ULONGLONG free = FreeOnC();
  if (free <= room) return false;
  HANDLE file = CreateFileA(kFiller, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string block(65536, '\0');
  ULONGLONG left = (free - room) / 4096 * 4096;
  bool ok = true;
  while (ok && left > 0) {
    DWORD chunk = left < block.size() ? static_cast<DWORD>(left) : static_cast<DWORD>(block.size());
    DWORD written = 0;
    ok = WriteFile(file, block.data(), chunk, &written, nullptr) && written == chunk;
    left -= chunk;
  }
  CloseHandle(file);
  return ok;
}

// The filler file of LeaveRoom, removed when this goes whatever the case's
// assertions did: a full C: would stop every later case.
class RoomLeft {
 public:
  explicit RoomLeft(ULONGLONG room) : left_(LeaveRoom(room)) {}
  ~RoomLeft() { DeleteFileA(kFiller); }
  RoomLeft(const RoomLeft&) = delete;
  RoomLeft& operator=(const RoomLeft&) = delete;
  bool Left() const { return left_; }

 private:
  bool left_;
};

struct FullDriveCase {
  const char* name;
  ULONGLONG room;     // free bytes left on C: before the start (0 = all of it)
  const char* cut;    // the file being written when the drive filled up
  Paths remaining;    // below the root after the removal (and whether it stays)
  bool rootStays;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const FullDriveCase& row, std::ostream* out) { *out << row.name; }

const FullDriveCase kFullDriveCases[] = {
    // disk1 and disk2 fit; disk3's one file is cut short. Every file written
    // goes, so does each folder, and with them the root.
    {"the drive fills up in disk3", 0, "disk3\\data3.cab", {}, false},
    // disk1's _user1.cab is cut short: its later files were never written and
    // count as not removed, so disk1 and the root stay, empty.
    {"the drive fills up in disk1", 1000000, "disk1\\_user1.cab", {"disk1"}, true},
};

TEST(FullDrive, ThePrefixHasOnlyTheSmallFixedDrive) {
  EXPECT_EQ(GetDriveTypeA("C:\\"), static_cast<UINT>(DRIVE_FIXED));
  EXPECT_EQ(ChooseTempDrive(), -1);
  EXPECT_LT(FreeOnC(), kDistributiveByteCount) << "too small for the distribution";
}

class FullDriveShortWrite : public testing::TestWithParam<FullDriveCase> {};

TEST_P(FullDriveShortWrite, AShortWriteIsReportedThePartialTreeRemovedAndNothingStarted) {
  const FullDriveCase& c = GetParam();
  SCOPED_TRACE(c.name);
  LauncherRun run(LauncherOnDriveY());
  ASSERT_EQ(run.TempRoot(), "C:\\~mirvo.tmp");
  RoomLeft room(c.room);
  ASSERT_TRUE(room.Left());
  DialogSeen welcome;
  ASSERT_NO_FATAL_FAILURE(StartUntilTheWelcome(run, &welcome));
  ClickButton(welcome.window, IDOK);
  DialogSeen question = WaitForLauncherBox(run.ProcessId());
  ASSERT_TRUE(question.found);
  ASSERT_TRUE(question.HasButton(IDOK));
  ClickButton(question.window, IDOK);
  ASSERT_TRUE(WaitForWindowGone(question.window));

  DialogSeen box = WaitForLauncherBox(run.ProcessId(), 60000);
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, "Cannot write temporary file.");
  EXPECT_EQ(box.iconId, 0x7F01u) << "error icon";
  EXPECT_EQ(box.owner, welcome.window);
  // While the message shows: every file before the cut one is whole, the
  // cut one is shorter than listed (the write was short), none after it.
  const std::vector<std::string>& listed = run.ListedFiles();
  std::vector<unsigned> sizes = run.ListedSizes();
  bool before = true;
  for (size_t i = 0; i < listed.size(); ++i) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    bool exists = GetFileAttributesExA((run.TempRoot() + "\\" + listed[i]).c_str(),
                                       GetFileExInfoStandard, &data) != 0;
    if (listed[i] == c.cut) {
      EXPECT_TRUE(exists) << listed[i];
      EXPECT_LT(data.nFileSizeLow, sizes[i]) << listed[i];
      before = false;
    } else {
      EXPECT_EQ(exists, before) << listed[i];
      if (before && exists) EXPECT_EQ(data.nFileSizeLow, sizes[i]) << listed[i];
    }
  }
  EXPECT_FALSE(before) << "the cut file is one of the listed files";
  ClickButton(box.window, IDOK);

  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForExit(30000, &exitCode));
  EXPECT_EQ(exitCode, 0u) << "ended by itself, no crash";
  EXPECT_TRUE(run.LogLines().empty()) << "nothing was started";
  EXPECT_EQ(FolderExists(run.TempRoot()), c.rootStays);
  EXPECT_EQ(TreeBelow(run.TempRoot()), c.remaining);
}

INSTANTIATE_TEST_SUITE_P(Rows, FullDriveShortWrite, testing::ValuesIn(kFullDriveCases),
                         test_support::CaseName());

}  // namespace
}  // namespace end_to_end
