// The clearing of a leftover root against roots planted as any user who made
// the folder first could plant them: names the platform rewrites on the way
// (a trailing dot or blank, look-alike characters that an ANSI listing
// converts), links of the host, a tree deeper than MAX_PATH. Each root lies
// beside a victim tree whose every name, attribute and byte is compared
// afterwards; a root that is not cleared must be left exactly as planted.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <winternl.h>

#include "launcher/temp_root/clearing.h"
#include "tests/support/call_fault.h"
#include "tests/support/case_name.h"
#include "tests/support/expected_family.h"
#include "tests/support/held_open.h"
#include "tests/support/host_link.h"
#include "tests/support/looked_up_call.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_thread.h"
#include "tests/support/wide_tree.h"

namespace clearing_tests {
namespace {

using test_support::Describe;
using test_support::Long;
using test_support::Narrow;
using test_support::RemoveWideTree;
using test_support::TreeOf;
using test_support::TreeSeen;
using test_support::Wide;

// --- The planted roots -----------------------------------------------------------

// Builds a leftover root below the test folder, its names given wide and
// made through \\?\ paths, as any program could make them.
class Planter {
 public:
  Planter(const std::string& base, std::vector<std::unique_ptr<test_support::HostLink>>& links)
      : base_(base), root_(Wide(base) + L"\\~mirvo.tmp"), links_(links) {}

  const std::wstring& Root() const { return root_; }
  std::wstring Victim() const { return Wide(base_) + L"\\victim"; }

  void Folder(const std::wstring& relative) {
    EXPECT_TRUE(CreateDirectoryW(Long(root_ + L"\\" + relative).c_str(), nullptr))
        << Narrow(relative);
  }
  void File(const std::wstring& relative, const std::string& bytes = "leftover") {
    HANDLE file = CreateFileW(Long(root_ + L"\\" + relative).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << Narrow(relative);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  // relative (a plain name) made a host link to victimRelative ("" = the
  // victim folder itself).
  void LinkToVictim(const std::string& relative, const std::string& victimRelative) {
    const std::string target = base_ + "\\victim" + (victimRelative.empty() ? "" : "\\") +
                               victimRelative;
    links_.push_back(
        std::make_unique<test_support::HostLink>(base_ + "\\~mirvo.tmp\\" + relative, target));
    EXPECT_TRUE(links_.back()->Made()) << relative;
  }
  // A file of the host (relative: a plain name), which may differ from
  // another only in letter case: Wine lists both, as a host folder holds them.
  void HostFile(const std::string& relative, const std::string& word) {
    EXPECT_TRUE(test_support::MakeHostFile(base_ + "\\~mirvo.tmp\\" + relative, word))
        << relative;
  }
  void ReleaseHeld() { held_.reset(); }
  void HoldOpenInVictim(const std::string& relative) {
    held_ = std::make_unique<test_support::HeldOpen>(base_ + "\\victim\\" + relative);
    EXPECT_TRUE(held_->Held());
  }

 private:
  std::string base_;
  std::wstring root_;
  std::vector<std::unique_ptr<test_support::HostLink>>& links_;
  std::unique_ptr<test_support::HeldOpen> held_;
};

// What a row's root comes to on one family.
enum class Expect {
  kGone,         // cleared: nothing of the root is left
  kWhole,        // not cleared ("remains", never "in use"), and nothing of it removed
  kGoneOrWhole,  // a link in it: gone where the platform can open a link as
                 // itself, whole where it cannot (Wine's host links)
  kNotOnThisFamily,
};

struct ClearingCase {
  const char* name;
  void (*plant)(Planter&);
  Expect nt;
  Expect nineX;
  const char* whyNotOnNineX;  // for kNotOnThisFamily
};

// An ordinary name of the root, so that a root left whole is told from one
// that lost its first entry.
void Leftover(Planter& p) { p.File(L"leftover.txt"); }

const ClearingCase kCases[] = {
    {"a folder a. beside a link a to the victim",
     [](Planter& p) {
       p.Folder(L"a.");
       p.File(L"a.\\inner.txt");
       p.LinkToVictim("a", "");
       Leftover(p);
     },
     Expect::kGoneOrWhole, Expect::kWhole},
    {"a folder a and a blank beside a link a to the victim",
     [](Planter& p) {
       p.Folder(L"a ");
       p.File(L"a \\inner.txt");
       p.LinkToVictim("a", "");
       Leftover(p);
     },
     Expect::kGoneOrWhole, Expect::kWhole},
    {"a file link to a read-only file of the victim",
     [](Planter& p) {
       Leftover(p);
       p.LinkToVictim("setup.ini", "readonly.txt");
     },
     Expect::kGoneOrWhole, Expect::kNotOnThisFamily,
     "the family has no links, and Wine's host link to a file reaches its ANSI calls as the "
     "file itself (attributes 0x21), which nothing on that family can tell from one"},
    {"a link to an empty folder of the victim",
     [](Planter& p) {
       Leftover(p);
       p.LinkToVictim("disk1", "empty");
     },
     Expect::kGoneOrWhole, Expect::kWhole},
    {"disk1 a link to the victim where a file is open",
     [](Planter& p) {
       Leftover(p);
       p.LinkToVictim("disk1", "");
       p.HoldOpenInVictim("photo.jpg");
     },
     Expect::kGoneOrWhole, Expect::kWhole},
    {"a folder a and a full-width dot beside a link a to the victim",
     [](Planter& p) {
       p.Folder(L"a\xFF0E");
       p.File(L"a\xFF0E\\inner.txt");
       p.LinkToVictim("a", "");
       Leftover(p);
     },
     Expect::kGoneOrWhole, Expect::kWhole},
    {"a folder of a full-width a beside a link a to the victim",
     [](Planter& p) {
       p.Folder(L"\xFF41");
       p.File(L"\xFF41\\inner.txt");
       p.LinkToVictim("a", "");
       Leftover(p);
     },
     Expect::kGoneOrWhole, Expect::kWhole},
    {"two files whose names differ only in letter case",
     [](Planter& p) {
       p.File(L"setup.ini", "lower");
       p.HostFile("SETUP.INI", "upper");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
    {"a file of a letter the code page lacks",
     [](Planter& p) {
       p.File(L"\x03B1.txt");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
    {"a file x.",
     [](Planter& p) {
       p.File(L"x.");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
    {"a file x and a blank",
     [](Planter& p) {
       p.File(L"x ");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
    {"a file of a full-width dot",
     [](Planter& p) {
       p.File(L"\xFF0E");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
    {"a folder d and a blank",
     [](Planter& p) {
       p.Folder(L"d ");
       p.File(L"d \\inner.txt");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
    {"a folder of three dots",
     [](Planter& p) {
       p.Folder(L"...");
       p.File(L"...\\inner.txt");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
    {"a tree deeper than MAX_PATH",
     [](Planter& p) {
       std::wstring folder;
       for (int level = 0; level < 14; ++level) {
         folder += (level == 0 ? L"" : L"\\") + std::wstring(L"deeper-than-max-path-") +
                   static_cast<WCHAR>(L'a' + level);
         p.Folder(folder);
       }
       p.File(folder + L"\\bottom.txt");
       Leftover(p);
     },
     Expect::kGone, Expect::kWhole},
};

// A failing row names itself.
void PrintTo(const ClearingCase& c, std::ostream* out) { *out << c.name; }

class ClearingOfPlantedRoots : public testing::TestWithParam<ClearingCase> {
 protected:
  void SetUp() override {
    // The victim: files, a read-only one, a folder below and an empty one.
    const std::wstring victim = planter_.Victim();
    ASSERT_TRUE(CreateDirectoryW(victim.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((victim + L"\\inner").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((victim + L"\\empty").c_str(), nullptr));
    ASSERT_TRUE(test_support::WriteFileBytes(base_.Join("victim\\photo.jpg"), "photo"));
    ASSERT_TRUE(test_support::WriteFileBytes(base_.Join("victim\\inner\\album.txt"), "album"));
    ASSERT_TRUE(test_support::WriteFileBytes(base_.Join("victim\\readonly.txt"), "read-only"));
    ASSERT_TRUE(SetFileAttributesA(base_.Join("victim\\readonly.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateDirectoryW(planter_.Root().c_str(), nullptr));
  }
  void TearDown() override {
    planter_.ReleaseHeld();
    links_.clear();
    RemoveWideTree(planter_.Root());
    RemoveWideTree(planter_.Victim());
  }

  test_support::TempFolder base_;
  std::vector<std::unique_ptr<test_support::HostLink>> links_;
  Planter planter_{base_.Path(), links_};
};

TEST_P(ClearingOfPlantedRoots, LeavesTheVictimAsItWasAndTheRootGoneOrWhole) {
  const ClearingCase& c = GetParam();
  const Expect expect = test_support::ReportsNineX() ? c.nineX : c.nt;
  if (expect == Expect::kNotOnThisFamily) GTEST_SKIP() << c.whyNotOnNineX;
  ASSERT_NO_FATAL_FAILURE(c.plant(planter_));
  const TreeSeen victimBefore = TreeOf(planter_.Victim());
  const TreeSeen rootBefore = TreeOf(planter_.Root());
  ASSERT_EQ(victimBefore.size(), 5u) << Describe(victimBefore);

  const ClearOutcome outcome = ClearTempRoot(base_.Join("~mirvo.tmp").c_str());

  const TreeSeen victimAfter = TreeOf(planter_.Victim());
  EXPECT_EQ(victimAfter, victimBefore) << c.name << "\nbefore:\n"
                                       << Describe(victimBefore) << "after:\n"
                                       << Describe(victimAfter);
  const bool rootLeft =
      GetFileAttributesW(Long(planter_.Root()).c_str()) != INVALID_FILE_ATTRIBUTES;
  const TreeSeen rootAfter = TreeOf(planter_.Root());
  const bool gone = outcome == ClearOutcome::kCleared && !rootLeft;
  const bool whole = outcome == ClearOutcome::kRemains && rootAfter == rootBefore;
  switch (expect) {
    case Expect::kGone:
      EXPECT_TRUE(gone) << c.name << ": outcome " << static_cast<int>(outcome) << ", left:\n"
                        << Describe(rootAfter);
      break;
    case Expect::kWhole:
      EXPECT_TRUE(whole) << c.name << ": outcome " << static_cast<int>(outcome) << ", before:\n"
                         << Describe(rootBefore) << "after:\n"
                         << Describe(rootAfter);
      break;
    case Expect::kGoneOrWhole:
      EXPECT_TRUE(gone || whole) << c.name << ": outcome " << static_cast<int>(outcome)
                                 << ", before:\n"
                                 << Describe(rootBefore) << "after:\n"
                                 << Describe(rootAfter);
      printf("[ measured ] %s: %s\n", c.name,
             gone ? "the link removed as itself, the root cleared"
                  : "the link cannot be opened as itself: the root left whole");
      break;
    case Expect::kNotOnThisFamily:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ClearingOfPlantedRoots, testing::ValuesIn(kCases),
                         test_support::CaseName());

// --- A folder swapped for a link while the clearing runs --------------------------

// A thread of its own that, on the signal, renames the root's folder d away
// and puts a link d to the victim in its place, while the thread that gave
// the signal waits.
class Swapper {
 public:
  Swapper(const std::string& base) : base_(base), thread_(Run, this) {}
  ~Swapper() {
    go_.Set();
    thread_.Wait(30000);
    if (linked_) test_support::RemoveHostLink(base_ + "\\~mirvo.tmp\\d");
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;

  // Returns once the swap was made or refused.
  void SwapNow() {
    if (asked_) return;
    asked_ = true;
    go_.Set();
    done_.Wait(30000);
  }
  bool Asked() const { return asked_; }
  bool Moved() const { return moved_; }
  bool Linked() const { return linked_; }
  DWORD MoveError() const { return moveError_; }

 private:
  static DWORD WINAPI Run(void* parameter) {
    auto* self = static_cast<Swapper*>(parameter);
    self->go_.Wait(INFINITE);
    if (self->asked_) {
      const std::wstring base = Wide(self->base_);
      self->moved_ = MoveFileW(Long(base + L"\\~mirvo.tmp\\d").c_str(),
                               Long(base + L"\\d-moved").c_str()) != FALSE;
      self->moveError_ = self->moved_ ? 0 : GetLastError();
      if (self->moved_) {
        self->linked_ = test_support::MakeHostLink(self->base_ + "\\~mirvo.tmp\\d",
                                                   self->base_ + "\\victim");
      }
    }
    self->done_.Set();
    return 0;
  }

  const std::string base_;
  test_support::ManualEvent go_;
  test_support::ManualEvent done_;
  volatile bool asked_ = false;
  bool moved_ = false;
  bool linked_ = false;
  DWORD moveError_ = 0;
  test_support::OwnThread thread_;  // last: everything it reads is there first
};

// The signal is the clearing's own: its touch (an open, or a deletion by
// name) of a chosen file of the root, counted, seen through the calls it
// looks up at run time.
struct SwapSignal {
  const wchar_t* file;  // the last part of the name touched
  int touch;            // which touch gives the signal (1 = the first)
  int touches = 0;
  Swapper* swapper = nullptr;
  test_support::LookedUpCall* ntCreateFile = nullptr;
  test_support::LookedUpCall* createFileW = nullptr;
  test_support::LookedUpCall* deleteFileW = nullptr;

  void Touched(const WCHAR* name, size_t length) {
    size_t start = length;
    while (start > 0 && name[start - 1] != L'\\') --start;
    if (std::wstring(name + start, length - start) == file && ++touches == touch) {
      swapper->SwapNow();
    }
  }
};
SwapSignal* signal_ = nullptr;

NTSTATUS NTAPI TouchingNtCreateFile(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES object,
                                    PIO_STATUS_BLOCK io, PLARGE_INTEGER size, ULONG attributes,
                                    ULONG sharing, ULONG disposition, ULONG options, PVOID ea,
                                    ULONG eaLength) {
  if (object != nullptr && object->ObjectName != nullptr) {
    signal_->Touched(object->ObjectName->Buffer, object->ObjectName->Length / sizeof(WCHAR));
  }
  return signal_->ntCreateFile->Platform<decltype(&TouchingNtCreateFile)>()(
      handle, access, object, io, size, attributes, sharing, disposition, options, ea, eaLength);
}

HANDLE WINAPI TouchingCreateFileW(LPCWSTR path, DWORD access, DWORD sharing,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE model) {
  signal_->Touched(path, lstrlenW(path));
  return signal_->createFileW->Platform<decltype(&CreateFileW)>()(path, access, sharing, security,
                                                                  disposition, flags, model);
}

BOOL WINAPI TouchingDeleteFileW(LPCWSTR path) {
  signal_->Touched(path, lstrlenW(path));
  return signal_->deleteFileW->Platform<decltype(&DeleteFileW)>()(path);
}

struct SwapCase {
  const char* name;
  const wchar_t* signalFile;
  int touch;
  bool heldThen;  // d is held open at the signal: the swap must be refused
};

void PrintTo(const SwapCase& c, std::ostream* out) { *out << c.name; }

// c.txt lists before d (Wine lists a folder in name order), and e.txt is d's.
const SwapCase kSwapCases[] = {
    {"swapped after the removal listed the root, before it reached d", L"c.txt", 2, false},
    {"swapped after the survey listed the root, before it reached d", L"c.txt", 1, false},
    {"swapped while d is walked", L"e.txt", 1, true},
};

class ClearingWhileSwapped : public testing::TestWithParam<SwapCase> {
 protected:
  void TearDown() override {
    RemoveWideTree(Wide(base_.Join("~mirvo.tmp")));
    RemoveWideTree(Wide(base_.Join("d-moved")));
    RemoveWideTree(Wide(base_.Join("victim")));
  }
  test_support::TempFolder base_;
};

TEST_P(ClearingWhileSwapped, NeverWalksTheLinkPutInTheFoldersPlace) {
  const SwapCase& c = GetParam();
  if (test_support::ReportsNineX()) {
    GTEST_SKIP() << "the family has no links to put in a folder's place";
  }
  using test_support::WriteFileBytes;
  ASSERT_TRUE(CreateDirectoryA(base_.Join("victim").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(base_.Join("victim\\photo.jpg"), "photo"));
  ASSERT_TRUE(WriteFileBytes(base_.Join("victim\\readonly.txt"), "read-only"));
  ASSERT_TRUE(SetFileAttributesA(base_.Join("victim\\readonly.txt").c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateDirectoryA(base_.Join("~mirvo.tmp").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(base_.Join("~mirvo.tmp\\c.txt"), "leftover"));
  ASSERT_TRUE(CreateDirectoryA(base_.Join("~mirvo.tmp\\d").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(base_.Join("~mirvo.tmp\\d\\e.txt"), "leftover"));
  const TreeSeen victimBefore = TreeOf(Wide(base_.Join("victim")));

  ClearOutcome outcome;
  bool asked, moved, linked;
  DWORD moveError;
  {
    Swapper swapper(base_.Path());
    SwapSignal signal{c.signalFile, c.touch};
    signal.swapper = &swapper;
    signal_ = &signal;
    test_support::LookedUpCall ntCreateFile("ntdll.dll", "NtCreateFile",
                                            reinterpret_cast<const void*>(&TouchingNtCreateFile));
    test_support::LookedUpCall createFileW("kernel32.dll", "CreateFileW",
                                           reinterpret_cast<const void*>(&TouchingCreateFileW));
    test_support::LookedUpCall deleteFileW("kernel32.dll", "DeleteFileW",
                                           reinterpret_cast<const void*>(&TouchingDeleteFileW));
    signal.ntCreateFile = &ntCreateFile;
    signal.createFileW = &createFileW;
    signal.deleteFileW = &deleteFileW;

    outcome = ClearTempRoot(base_.Join("~mirvo.tmp").c_str());

    asked = swapper.Asked();
    moved = swapper.Moved();
    linked = swapper.Linked();
    moveError = swapper.MoveError();
    signal_ = nullptr;
    // The link goes with the swapper, before anything is compared or removed.
  }

  ASSERT_TRUE(asked) << c.name << ": the clearing never touched the signal's file";
  const TreeSeen victimAfter = TreeOf(Wide(base_.Join("victim")));
  EXPECT_EQ(victimAfter, victimBefore) << c.name << "\nbefore:\n"
                                       << Describe(victimBefore) << "after:\n"
                                       << Describe(victimAfter);
  EXPECT_NE(outcome, ClearOutcome::kInUse) << c.name;
  if (c.heldThen) {
    EXPECT_FALSE(moved) << c.name << ": a folder being walked was renamed away";
  } else {
    EXPECT_TRUE(moved && linked) << c.name << ": the swap could not be made (error " << moveError
                                 << ")";
  }
  printf("[ measured ] %s: swap %s, clearing outcome %d\n", c.name,
         moved ? (linked ? "made" : "half made (no link)") : "refused", static_cast<int>(outcome));
}

INSTANTIATE_TEST_SUITE_P(Rows, ClearingWhileSwapped, testing::ValuesIn(kSwapCases),
                         test_support::CaseName());

// --- A root made by another user -------------------------------------------------

// SIDs as their bytes: another user (S-1-5-21-1-2-3-1001), Administrators,
// SYSTEM, and Everyone (the owner a file system that keeps none gives).
alignas(DWORD) const BYTE kAnotherUser[] = {1, 5, 0, 0, 0, 0, 0, 5, 21, 0, 0, 0, 1, 0, 0, 0,
                                            2, 0, 0, 0, 3, 0, 0, 0, 0xe9, 3, 0, 0};
alignas(DWORD) const BYTE kAdministrators[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
alignas(DWORD) const BYTE kSystem[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
alignas(DWORD) const BYTE kEveryone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};

const BYTE* ownerGiven_ = nullptr;

// Wine reads every owner back as the running user: the owner the clearing
// reads from the root's descriptor is given by the test.
BOOL WINAPI GivenOwner(PSECURITY_DESCRIPTOR, PSID* owner, LPBOOL defaulted) {
  *owner = const_cast<BYTE*>(ownerGiven_);
  *defaulted = FALSE;
  return TRUE;
}

struct OwnerCase {
  const char* name;
  const BYTE* owner;
  bool cleared;  // on the NT family; the 9x family keeps no owners and clears every one
};

void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

const OwnerCase kOwnerCases[] = {
    {"another user", kAnotherUser, false},
    {"the Administrators group", kAdministrators, true},
    {"the system", kSystem, true},
    {"Everyone, as a file system without owners gives", kEveryone, true},
    {"no owner at all", nullptr, true},
};

class ClearingByOwner : public testing::TestWithParam<OwnerCase> {
 protected:
  test_support::TempFolder base_;
};

TEST_P(ClearingByOwner, LeavesARootOfAnotherUserWhole) {
  const OwnerCase& c = GetParam();
  using test_support::WriteFileBytes;
  ASSERT_TRUE(CreateDirectoryA(base_.Join("~mirvo.tmp").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(base_.Join("~mirvo.tmp\\disk1").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(base_.Join("~mirvo.tmp\\disk1\\SETUP.INI"), "planted"));
  const TreeSeen before = TreeOf(Wide(base_.Join("~mirvo.tmp")));

  ownerGiven_ = c.owner;
  ClearOutcome outcome;
  {
    test_support::LookedUpCall owner("advapi32.dll", "GetSecurityDescriptorOwner",
                                     reinterpret_cast<const void*>(&GivenOwner));
    outcome = ClearTempRoot(base_.Join("~mirvo.tmp").c_str());
  }

  if (c.cleared || test_support::ReportsNineX()) {
    EXPECT_EQ(outcome, ClearOutcome::kCleared) << c.name;
    EXPECT_FALSE(test_support::FolderExists(base_.Join("~mirvo.tmp"))) << c.name;
  } else {
    EXPECT_EQ(outcome, ClearOutcome::kMadeByAnotherUser) << c.name;
    EXPECT_EQ(TreeOf(Wide(base_.Join("~mirvo.tmp"))), before) << c.name << ": nothing removed";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ClearingByOwner, testing::ValuesIn(kOwnerCases),
                         test_support::CaseName());

// --- Opens refused ------------------------------------------------------------

// Only an open refused for sharing means that another program has the file
// open; any other refusal means the file stays. Wine refuses an open for
// sharing only and runs these tests as root, whom no permission stops, so the
// refusal is given through the calls the clearing makes: NtCreateFile, which
// the NT family looks up, and CreateFileA, which the 9x family imports.
struct RefusalCase {
  const char* name;
  NTSTATUS status;  // the NT family's refusal
  DWORD error;      // the 9x family's
  ClearOutcome outcome;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

const RefusalCase kRefusalCases[] = {
    {"refused for sharing", static_cast<NTSTATUS>(0xC0000043L), ERROR_SHARING_VIOLATION,
     ClearOutcome::kInUse},
    {"refused for want of access", static_cast<NTSTATUS>(0xC0000022L), ERROR_ACCESS_DENIED,
     ClearOutcome::kRemains},
    {"refused as a device the open waits for", static_cast<NTSTATUS>(0xC00000A3L),
     ERROR_NOT_READY, ClearOutcome::kRemains},
};

const RefusalCase* refusal_ = nullptr;
test_support::LookedUpCall* refusedNtCreateFile_ = nullptr;

NTSTATUS NTAPI RefusingNtCreateFile(PHANDLE handle, ACCESS_MASK access, POBJECT_ATTRIBUTES object,
                                    PIO_STATUS_BLOCK io, PLARGE_INTEGER size, ULONG attributes,
                                    ULONG sharing, ULONG disposition, ULONG options, PVOID ea,
                                    ULONG eaLength) {
  if (object != nullptr && object->ObjectName != nullptr &&
      std::wstring(object->ObjectName->Buffer, object->ObjectName->Length / sizeof(WCHAR)) ==
          L"locked.txt") {
    return refusal_->status;
  }
  return refusedNtCreateFile_->Platform<decltype(&RefusingNtCreateFile)>()(
      handle, access, object, io, size, attributes, sharing, disposition, options, ea, eaLength);
}

class ClearingRefused : public testing::TestWithParam<RefusalCase> {
 protected:
  test_support::TempFolder base_;
};

TEST_P(ClearingRefused, CountsOnlyASharingViolationAsInUseAndRemovesNothing) {
  const RefusalCase& c = GetParam();
  using test_support::WriteFileBytes;
  ASSERT_TRUE(CreateDirectoryA(base_.Join("~mirvo.tmp").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(base_.Join("~mirvo.tmp\\disk1").c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(base_.Join("~mirvo.tmp\\disk1\\locked.txt"), "held"));
  ASSERT_TRUE(WriteFileBytes(base_.Join("~mirvo.tmp\\disk1\\SETUP.INI"), "leftover"));
  const TreeSeen before = TreeOf(Wide(base_.Join("~mirvo.tmp")));

  ClearOutcome outcome;
  if (test_support::ReportsNineX()) {
    test_support::CallFault<decltype(&CreateFileA)> refused(
        "kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, c.error,
        test_support::PathMatches("*\\disk1\\locked.txt"));
    outcome = ClearTempRoot(base_.Join("~mirvo.tmp").c_str());
  } else {
    refusal_ = &c;
    test_support::LookedUpCall refused("ntdll.dll", "NtCreateFile",
                                       reinterpret_cast<const void*>(&RefusingNtCreateFile));
    refusedNtCreateFile_ = &refused;
    outcome = ClearTempRoot(base_.Join("~mirvo.tmp").c_str());
    refusedNtCreateFile_ = nullptr;
  }

  EXPECT_EQ(outcome, c.outcome) << c.name;
  EXPECT_EQ(TreeOf(Wide(base_.Join("~mirvo.tmp"))), before) << c.name << ": nothing removed";
}

INSTANTIATE_TEST_SUITE_P(Rows, ClearingRefused, testing::ValuesIn(kRefusalCases),
                         test_support::CaseName());

}  // namespace
}  // namespace clearing_tests
