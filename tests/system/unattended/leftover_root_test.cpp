// A temporary root left from before, planted as any user who made the folder
// first could plant it, met by a whole unattended run on both families: what
// the clearing decides becomes the run's exit code and log, and what a link
// in it points to is never touched.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/case_name.h"
#include "tests/support/host_link.h"
#include "tests/support/wide_tree.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;

struct FamilyCase {
  const char* name;
  const char* path;  // the launcher, under the build folder
  bool nineX;
};

void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.name; }

class LeftoverRootRun : public testing::TestWithParam<FamilyCase> {
 protected:
  end_to_end::BuildPlaces Places() const {
    return {BuildPath(GetParam().path), BuildPath("standin-distribution")};
  }
  // Runs the launcher unattended to its end; its exit code.
  DWORD Run(UnattendedLaunch& run) {
    DWORD exitCode = 0xdeadbeef;
    EXPECT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
    EXPECT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
    return exitCode;
  }
  void PlantFile(const std::wstring& path) {
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Narrow(path);
    DWORD written = 0;
    WriteFile(file, "leftover", 8, &written, nullptr);
    CloseHandle(file);
  }
};

// A file "x." named as only a \\?\ path can name it: the NT family removes it
// as itself and the setup runs; the 9x family, whose calls would look it up
// as "x", leaves the root whole. Neither calls it "in use" (code 3).
TEST_P(LeftoverRootRun, AFileNamedWithATrailingDotGoesOnTheNtFamilyAndStaysWholeOnThe9xFamily) {
  UnattendedLaunch run(Places());
  const std::wstring root = Wide(run.TempRoot());
  ASSERT_TRUE(CreateDirectoryW(Long(root).c_str(), nullptr));
  ASSERT_NO_FATAL_FAILURE(PlantFile(root + L"\\x."));
  ASSERT_NO_FATAL_FAILURE(PlantFile(root + L"\\leftover.txt"));
  const TreeSeen before = TreeOf(root);

  const DWORD exitCode = Run(run);

  if (GetParam().nineX) {
    EXPECT_EQ(exitCode, kTempUnwritable) << FileText(run.LogFile());
    EXPECT_EQ(TreeOf(root), before) << "nothing of it removed";
    EXPECT_EQ(run.LauncherLogStartingWith("error:"),
              std::vector<std::string>{"error: Cannot create temporary directory."});
  } else {
    EXPECT_EQ(exitCode, kDone) << FileText(run.LogFile());
    EXPECT_FALSE(FolderExists(run.TempRoot())) << "the setup's files removed at the end";
    EXPECT_EQ(run.LogLinesStartingWith("engine: exit code"),
              std::vector<std::string>{"engine: exit code 0"});
  }
  RemoveWideTree(root);
}

// A folder "a." beside a link "a" to a user's folder: the platform would take
// "...\a." for "...\a" and reach the user's files through the link. The run
// leaves them as they were, byte for byte: where the link can be removed as
// itself (Windows) the setup runs; where it cannot (Wine), the root stays
// whole and the run ends with 6.
TEST_P(LeftoverRootRun, AFolderWithATrailingDotBesideALinkLeavesTheLinkedFolderAsItWas) {
  UnattendedLaunch run(Places());
  const std::wstring root = Wide(run.TempRoot());
  const std::wstring album = Wide(run.WorkFile("album"));
  ASSERT_TRUE(CreateDirectoryW(Long(album).c_str(), nullptr));
  ASSERT_NO_FATAL_FAILURE(PlantFile(album + L"\\photo.jpg"));
  ASSERT_TRUE(SetFileAttributesW(Long(album + L"\\photo.jpg").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryW(Long(root).c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(Long(root + L"\\a.").c_str(), nullptr));
  ASSERT_NO_FATAL_FAILURE(PlantFile(root + L"\\a.\\inner.txt"));
  DWORD exitCode = 0xdeadbeef;
  TreeSeen rootBefore, rootAfter;
  const TreeSeen albumBefore = TreeOf(album);
  {
    HostLink link(run.TempRoot() + "\\a", run.WorkFile("album"));
    ASSERT_TRUE(link.Made());
    rootBefore = TreeOf(root);
    exitCode = Run(run);
    rootAfter = TreeOf(root);
  }

  EXPECT_EQ(TreeOf(album), albumBefore) << "before:\n"
                                        << Describe(albumBefore) << "after:\n"
                                        << Describe(TreeOf(album));
  if (exitCode == kDone) {
    printf("[ measured ] the link was removed as itself and the setup ran\n");
  } else {
    printf("[ measured ] the link cannot be opened as itself: the root stays whole\n");
    EXPECT_EQ(exitCode, kTempUnwritable) << FileText(run.LogFile());
    EXPECT_EQ(rootAfter, rootBefore) << "nothing of it removed";
    EXPECT_EQ(run.LauncherLogStartingWith("error:"),
              std::vector<std::string>{"error: Cannot create temporary directory."});
  }
  RemoveWideTree(root);
  RemoveWideTree(album);
}

INSTANTIATE_TEST_SUITE_P(
    BothFamilies, LeftoverRootRun,
    testing::Values(FamilyCase{"NtFamily", kStandinLauncher, false},
                    FamilyCase{"NinexFamily",
                               "tests/system/unattended/ninex_family/MirvoDst_9x.exe", true}),
    test_support::CaseName());

}  // namespace
}  // namespace unattended
