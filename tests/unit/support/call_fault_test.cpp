// The seam that the tests of platform failures rest on (740 from
// CreateProcess, a sharing violation at one moment): a call made to fail
// with the chosen error, only the calls chosen, in the module chosen, and
// everything as it was once the fault has gone.
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/call_fault.h"
#include "tests/support/case_name.h"
#include "tests/support/import_patch.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::CallFault;
using test_support::ImportPatch;
using test_support::TempFolder;
using CreateFileFunction = decltype(&CreateFileA);
using CreateProcessFunction = decltype(&CreateProcessA);
using FileFault = CallFault<CreateFileFunction>;

// ERROR_ELEVATION_REQUIRED, which the cross compiler's headers do not name:
// what Vista and later answer CreateProcess for a program that asks, in its
// manifest, to run as an administrator.
constexpr DWORD kElevationRequired = 740;

// What the test program's own import slot holds: taking the address of an
// imported function reads it.
void* SlotOfCreateFile() { return reinterpret_cast<void*>(&CreateFileA); }

// Opens a file for reading as the product would, through this program's own
// import table: 0 when it opened, else the error.
DWORD OpenError(const std::string& path) {
  SetLastError(0xdeadbeef);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return ERROR_SUCCESS;
}

// Two files that exist, in a folder of the test's own.
class TwoFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::WriteFileBytes(a_, "a"));
    ASSERT_TRUE(test_support::WriteFileBytes(b_, "b"));
  }
  TempFolder folder_;
  const std::string a_ = folder_.Join("a.txt");
  const std::string b_ = folder_.Join("b.txt");
};

TEST(CallFault, CreateProcessFailsWith740AndStartsNothingUntilTheFaultHasGone) {
  TempFolder folder;
  const std::string marker = folder.Join("started.txt");
  std::string command = "cmd.exe /c echo started>\"" + marker + "\"";
  void* const loaded = reinterpret_cast<void*>(&CreateProcessA);
  {
    CallFault<CreateProcessFunction> elevation("kernel32.dll", "CreateProcessA", FALSE,
                                               kElevationRequired);
    ASSERT_TRUE(elevation.Applied());
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    SetLastError(0);
    EXPECT_FALSE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &startup, &process));
    EXPECT_EQ(kElevationRequired, GetLastError());
    EXPECT_EQ(nullptr, process.hProcess) << "the platform's CreateProcessA was not reached";
    EXPECT_EQ(1, elevation.Calls());
    EXPECT_EQ(1, elevation.Failed());
  }
  EXPECT_EQ(loaded, reinterpret_cast<void*>(&CreateProcessA));
  EXPECT_FALSE(test_support::FileExists(marker));
  DWORD exitCode = 1;
  ASSERT_TRUE(test_support::RunProcess(command, 30000, &exitCode)) << "the same start, unpatched";
  EXPECT_EQ(0u, exitCode);
  EXPECT_TRUE(test_support::FileExists(marker));
}

// Which of four opens (of a, b, a, a) fail, by the choice given.
struct ChoiceCase {
  const char* name;
  FileFault::Choice choice;
  std::vector<DWORD> errors;  // of each open, in order: 0 = it opened
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const ChoiceCase& row, std::ostream* out) { *out << row.name; }

class CallFaultChoice : public TwoFiles, public testing::WithParamInterface<ChoiceCase> {};

constexpr DWORD kShared = ERROR_SHARING_VIOLATION;

const ChoiceCase kChoices[] = {
    {"every call", test_support::EveryCall(), {kShared, kShared, kShared, kShared}},
    {"only the second call", test_support::OnlyCall(2), {0, kShared, 0, 0}},
    {"the second call and after", test_support::FromCall(2), {0, kShared, kShared, kShared}},
    {"every call of a path", test_support::PathMatches("*\\A.TXT"), {kShared, 0, kShared, kShared}},
    {"only the second call of a path",
     test_support::OnlyMatch(2, test_support::PathMatches("*\\a.txt")),
     {0, 0, kShared, 0}},
};

TEST_P(CallFaultChoice, FailsTheChosenCallsWithTheChosenErrorAndPassesTheOthersOn) {
  const ChoiceCase& row = GetParam();
  void* const loaded = SlotOfCreateFile();
  {
    FileFault fault("kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, kShared, row.choice);
    ASSERT_TRUE(fault.Applied());
    const std::string order[] = {a_, b_, a_, a_};
    std::vector<DWORD> errors;
    for (const std::string& path : order) errors.push_back(OpenError(path));
    EXPECT_EQ(row.errors, errors);
    EXPECT_EQ(4, fault.Calls());
  }
  EXPECT_EQ(loaded, SlotOfCreateFile()) << "the slot holds again what the loader put there";
  EXPECT_EQ(0u, OpenError(a_));
}

INSTANTIATE_TEST_SUITE_P(Choices, CallFaultChoice, testing::ValuesIn(kChoices),
                         test_support::CaseName());

using CallFaultNesting = TwoFiles;

TEST_F(CallFaultNesting, AnInnerFaultPassesWhatItDoesNotFailToTheOuterOne) {
  void* const loaded = SlotOfCreateFile();
  {
    FileFault locked("kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, kShared,
                     test_support::PathMatches("*\\a.txt"));
    {
      FileFault protectedDrive("kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE,
                               ERROR_WRITE_PROTECT, test_support::PathMatches("*\\b.txt"));
      EXPECT_EQ(kShared, OpenError(a_));
      EXPECT_EQ(static_cast<DWORD>(ERROR_WRITE_PROTECT), OpenError(b_));
      EXPECT_EQ(2, protectedDrive.Calls());
      EXPECT_EQ(1, locked.Calls()) << "only the open of a reached the outer fault";
    }
    EXPECT_EQ(kShared, OpenError(a_));
    EXPECT_EQ(0u, OpenError(b_));
  }
  EXPECT_EQ(loaded, SlotOfCreateFile());
  EXPECT_EQ(0u, OpenError(a_));
  EXPECT_EQ(0u, OpenError(b_));
}

TEST_F(CallFaultNesting, TheOuterFaultMayEndFirst) {
  void* const loaded = SlotOfCreateFile();
  std::optional<FileFault> outer;
  outer.emplace("kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, kShared,
                test_support::PathMatches("*\\a.txt"));
  {
    FileFault inner("kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, ERROR_WRITE_PROTECT,
                    test_support::PathMatches("*\\b.txt"));
    outer.reset();
    EXPECT_EQ(0u, OpenError(a_));
    EXPECT_EQ(static_cast<DWORD>(ERROR_WRITE_PROTECT), OpenError(b_));
  }
  EXPECT_EQ(loaded, SlotOfCreateFile());
  EXPECT_EQ(0u, OpenError(b_));
}

// A library loaded at run time calls through an import table of its own.
class PatchTarget : public TwoFiles {
 protected:
  using OpenForReading = HANDLE (*)(const char* path);
  void SetUp() override {
    TwoFiles::SetUp();
    ASSERT_NE(nullptr, library_) << "patch_target.dll beside the test program";
    open_ = reinterpret_cast<OpenForReading>(
        reinterpret_cast<void*>(GetProcAddress(library_, "OpenForReading")));
    ASSERT_NE(nullptr, open_);
  }
  void TearDown() override {
    if (library_ != nullptr) FreeLibrary(library_);
  }
  // 0 when the library's own call opened path, else its error.
  DWORD LibraryOpenError(const std::string& path) const {
    SetLastError(0xdeadbeef);
    HANDLE file = open_(path.c_str());
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
  }
  HMODULE library_ = LoadLibraryA(
      test_support::BuildPath("tests/unit/support/fixtures/patch_target.dll").c_str());
  OpenForReading open_ = nullptr;
};

TEST_F(PatchTarget, AFaultInALibrarysTableReachesOnlyThatLibrarysCalls) {
  FileFault fault("kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, kShared,
                  test_support::EveryCall(), library_);
  ASSERT_TRUE(fault.Applied());
  EXPECT_EQ(kShared, LibraryOpenError(a_));
  EXPECT_EQ(0u, OpenError(a_)) << "the test program's own table is not the library's";
}

TEST_F(PatchTarget, AFaultInTheProgramsTableReachesNeitherALibraryNorAFunctionLookedUpAtRunTime) {
  FileFault fault("kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, kShared);
  EXPECT_EQ(kShared, OpenError(a_));
  EXPECT_EQ(0u, LibraryOpenError(a_));
  const auto lookedUp = reinterpret_cast<CreateFileFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateFileA")));
  HANDLE file = lookedUp(a_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, file) << "GetProcAddress hands out the platform's function";
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  EXPECT_EQ(1, fault.Calls());
}

void NotCalled() {}

TEST(ImportPatch, AFunctionTheModuleDoesNotImportIsAFailureAndChangesNothing) {
  EXPECT_NONFATAL_FAILURE(
      {
        ImportPatch patch("kernel32.dll", "NoSuchFunction", reinterpret_cast<void*>(&NotCalled));
        EXPECT_FALSE(patch.Applied());
      },
      "does not import it");
  EXPECT_NONFATAL_FAILURE(
      {
        ImportPatch patch("nosuch.dll", "CreateFileA", reinterpret_cast<void*>(&NotCalled));
        EXPECT_FALSE(patch.Applied());
      },
      "does not import it");
}

}  // namespace
