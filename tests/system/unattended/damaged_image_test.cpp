// A launcher file with one byte changed, anywhere: in its headers, its code,
// its manifest's names, an embedded file or its artwork. The launcher checks
// its whole file against the checksum in its header before it writes
// anything, so each is refused before a file exists, unattended (/S,
// /EXTRACT) and at the dialog's Next alike. The copies are made here from the
// stand-in launcher, the byte found by what the file holds there.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/distribution_listing.h"
#include "tests/support/pe_image.h"
#include "tests/support/temp_folder.h"
#include "tests/system/end_to_end/launcher_run.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kRunTimeout = 60000;
constexpr char kRefusal[] = "Checksum is incorrect.\r\nInstallation file may be corrupted.";

std::vector<std::string> Lines(std::initializer_list<std::string> lines) { return lines; }

// Where in the stand-in launcher's file a case changes its byte (0: not found).
enum class Region { kHeader, kChecksumField, kCode, kManifestName, kPayloadFile, kArtwork };

size_t ByteOf(const std::string& file, Region region) {
  PeImage pe;
  if (!pe.Parse(file)) return 0;
  switch (region) {
    case Region::kHeader: {
      // The MS-DOS stub's text, which no loader reads.
      const size_t at = file.find("DOS mode");
      return at != std::string::npos && at < 0x200 ? at : 0;
    }
    case Region::kChecksumField:
      return pe.ChecksumFieldOffset();
    case Region::kCode: {
      // An instruction of the wait for the setup engine, which runs only
      // once the files are written: the one that loads the engine window's
      // class name, found by the relocation of that name's address.
      const std::string name("InstallShield_Win", sizeof "InstallShield_Win");
      const size_t text = file.find(name);
      if (text == std::string::npos) return 0;
      const DWORD rva = pe.RvaOf(text);
      std::vector<DWORD> places;
      std::string why;
      if (rva == 0 || !pe.ReadRelocations(&places, &why)) return 0;
      const DWORD address = pe.Headers().OptionalHeader.ImageBase + rva;
      for (DWORD place : places) {
        const long at = pe.FileOffset(place, 4);
        if (at > 0 && static_cast<size_t>(at) < text && pe.FileDword(at) == address) return at;
      }
      return 0;
    }
    case Region::kManifestName: {
      // The manifest's name of disk1\lang.dat: a changed letter was once
      // expanded under the changed name.
      const std::string name("lang.dat", sizeof "lang.dat");
      const size_t at = file.find(name);
      return at != std::string::npos && file.find(name, at + 1) == std::string::npos ? at + 1 : 0;
    }
    case Region::kPayloadFile: {
      const auto data = pe.Resource(2305, 1027);  // the fourth embedded file
      return data.first > 0 && data.second > 2 ? data.first + data.second / 2 : 0;
    }
    case Region::kArtwork: {
      const auto data = pe.Resource(2, 102);  // the welcome bitmap
      return data.first > 0 && data.second > 2 ? data.first + data.second / 2 : 0;
    }
  }
  return 0;
}

// The stand-in launcher copied into `folder` with the byte of `region`
// changed (none for an unchanged copy). Its path, or "" on failure.
std::string DamagedCopy(const TempFolder& folder, const Region* region) {
  std::string file;
  if (!ReadFileBytes(BuildPath(kStandinLauncher), &file)) return {};
  if (region != nullptr) {
    const size_t at = ByteOf(file, *region);
    if (at == 0 || at >= file.size()) return {};
    file[at] = static_cast<char>(file[at] ^ 0x20);
  }
  const std::string path = folder.Join("MirvoDst.exe");
  return WriteFileBytes(path, file) ? path : std::string();
}

std::vector<std::string> LastTwoLogLines(const UnattendedLaunch& run) {
  std::vector<std::string> log = run.LauncherLog();
  if (log.size() > 2) log.erase(log.begin(), log.end() - 2);
  return log;
}

struct DamageCase {
  const char* name;
  Region region;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const DamageCase& row, std::ostream* out) { *out << row.name; }

const DamageCase kDamages[] = {
    {"Header", Region::kHeader},
    {"HeaderChecksumItself", Region::kChecksumField},
    {"Code", Region::kCode},
    {"ManifestName", Region::kManifestName},
    {"PayloadFile", Region::kPayloadFile},
    {"Artwork", Region::kArtwork},
};

class DamagedImage : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedImage, AnUnattendedRunRefusesItWithCodeFiveBeforeAnyFileExists) {
  TempFolder folder;
  const std::string copy = DamagedCopy(folder, &GetParam().region);
  ASSERT_FALSE(copy.empty()) << "the byte to change was not found";
  UnattendedLaunch run({copy, end_to_end::DeliveredLauncher().distribution});
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  bool rootSeen = false;
  ASSERT_TRUE(run.WaitForEndWatchingTheRoot(kRunTimeout, &exitCode, &rootSeen));
  EXPECT_EQ(exitCode, kDamagedPayload);
  EXPECT_FALSE(rootSeen || FolderExists(run.TempRoot())) << "not even the root was made";
  EXPECT_EQ(run.ShownWindows(), Lines({}));
  EXPECT_EQ(run.LauncherLogStartingWith("drive: "), Lines({})) << "no drive was chosen";
  EXPECT_EQ(run.LauncherLogStartingWith("expand: "),
            Lines({"expand: the launcher's file does not match the checksum in its header; "
                   "nothing is written"}));
  EXPECT_EQ(LastTwoLogLines(run),
            Lines({"error: Checksum is incorrect. Installation file may be corrupted.",
                   "exit: 5 embedded file missing or damaged"}));
  EXPECT_EQ(run.LogLines(), Lines({})) << "no stand-in ran";
}

INSTANTIATE_TEST_SUITE_P(UnattendedStops, DamagedImage, testing::ValuesIn(kDamages),
                         CaseName());

// A copy of the stand-in launcher, damaged in `region` (none: unchanged),
// run to its end laying the distribution out into its work folder's "share".
class DamagedImageLayout : public testing::Test {
 protected:
  void LayOut(const Region* region) {
    const std::string copy = DamagedCopy(folder_, region);
    ASSERT_FALSE(copy.empty());
    run_.reset(new UnattendedLaunch({copy, end_to_end::DeliveredLauncher().distribution}));
    layout_ = run_->WorkFile("share");
    ASSERT_TRUE(run_->StartWith("\"/EXTRACT=" + layout_ + "\" /LOG={log}"));
    ASSERT_TRUE(run_->WaitForEnd(kRunTimeout, &exitCode_));
  }

  TempFolder folder_;
  std::unique_ptr<UnattendedLaunch> run_;
  std::string layout_;
  DWORD exitCode_ = 0xdeadbeef;
};

TEST_F(DamagedImageLayout, ALayoutFolderIsNeitherMadeNorWritten) {
  const Region region = Region::kManifestName;
  ASSERT_NO_FATAL_FAILURE(LayOut(&region));
  EXPECT_EQ(exitCode_, kDamagedPayload);
  EXPECT_FALSE(FolderExists(layout_));
  EXPECT_EQ(LastTwoLogLines(*run_),
            Lines({"error: Checksum is incorrect. Installation file may be corrupted.",
                   "exit: 5 embedded file missing or damaged"}));
}

// The copies are the launcher's own bytes: unchanged, the same copy lays the
// distribution out in full (so what the cases above refuse is the byte).
TEST_F(DamagedImageLayout, AnUnchangedCopyLaysTheDistributionOut) {
  ASSERT_NO_FATAL_FAILURE(LayOut(nullptr));
  EXPECT_EQ(exitCode_, kDone);
  EXPECT_EQ(ExpandedDifferences(layout_, end_to_end::DeliveredLauncher().distribution,
                                run_->ListedFiles()),
            Lines({}));
}

// At the dialog's Next: the box with the design's text, owned by the dialog,
// and nothing written; the launcher then ends without starting anything.
TEST(DamagedImageInteractive, NextShowsTheChecksumBoxAndNothingIsWritten) {
  TempFolder folder;
  const Region region = Region::kPayloadFile;
  const std::string copy = DamagedCopy(folder, &region);
  ASSERT_FALSE(copy.empty());
  end_to_end::LauncherRun run({copy, end_to_end::DeliveredLauncher().distribution});
  ASSERT_TRUE(run.Start());
  DialogSeen welcome = run.WaitForWelcome();
  ASSERT_TRUE(welcome.found);
  ClickButton(welcome.window, IDOK);
  DialogSeen box = end_to_end::WaitForLauncherBox(run.ProcessId());
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, kRefusal);
  EXPECT_EQ(box.iconId, 0x7F01u) << "error icon";
  EXPECT_EQ(box.owner, welcome.window);
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  ClickButton(box.window, IDOK);
  ASSERT_TRUE(run.WaitForExit(15000));
  EXPECT_FALSE(FolderExists(run.TempRoot()));
  EXPECT_TRUE(run.LogLines().empty()) << "no stand-in ran";
}

}  // namespace
}  // namespace unattended
