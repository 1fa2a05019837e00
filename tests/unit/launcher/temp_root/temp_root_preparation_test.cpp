// The temporary root made ready for an expansion: the claim of a drive's
// root, the clearing of a root left from before, and the rights a new root
// is created with.
#include <aclapi.h>
#include <sddl.h>
#include <gtest/gtest.h>

#include <memory>

#include "common/bounded_text.h"
#include "launcher/temp_root/claim.h"
#include "launcher/temp_root/clearing.h"
#include "launcher/temp_root/security.h"
#include "tests/support/case_name.h"
#include "tests/unit/launcher/payload/expanded_tree.h"
#include "tests/support/expected_family.h"
#include "tests/support/held_open.h"
#include "tests/support/host_link.h"
#include "tests/support/test_thread.h"

namespace remove_tests {
namespace {

using Paths = std::set<std::string>;
using test_support::FileExists;
using test_support::FolderExists;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

// --- The claim -------------------------------------------------------------

// Drive letters no other test of this program claims (a claim lasts as long
// as the process).
constexpr int kDriveHeldElsewhere = 'Q' - 'A';
constexpr int kDriveClaimedHere = 'R' - 'A';
constexpr int kDriveNeverClaimed = 'S' - 'A';
constexpr int kDriveAbandoned = 'T' - 'A';

std::string ClaimName(int drive) {
  char name[kTempRootClaimNameSize];
  FormatTempRootClaimName(drive, !test_support::ReportsNineX(), name);
  return name;
}

// Owns the named mutex on a thread of its own (a mutex is owned by a thread,
// so to the launcher's thread this is as good as another process) until
// Release.
class ClaimHolder {
 public:
  explicit ClaimHolder(const std::string& name) : name_(name), thread_(Hold, this) {
    ready_.Wait(10000);
  }
  ~ClaimHolder() { Release(); }
  ClaimHolder(const ClaimHolder&) = delete;
  ClaimHolder& operator=(const ClaimHolder&) = delete;

  bool Owned() const { return owned_; }
  // Once this returns the mutex is free again.
  void Release() {
    release_.Set();
    thread_.Wait(10000);
  }

 private:
  static DWORD WINAPI Hold(void* param) {
    auto* self = static_cast<ClaimHolder*>(param);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, self->name_.c_str());
    self->owned_ = mutex != nullptr && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
    self->ready_.Set();
    self->release_.Wait(INFINITE);
    if (self->owned_) ReleaseMutex(mutex);
    if (mutex != nullptr) CloseHandle(mutex);
    return 0;
  }

  const std::string name_;
  test_support::ManualEvent ready_;
  test_support::ManualEvent release_;
  bool owned_ = false;  // written by the thread before ready_ is set
  test_support::OwnThread thread_;  // last: everything it reads is there first
};

// Whether another thread could own the named mutex at once.
bool OwnableElsewhere(const std::string& name) {
  ClaimHolder other(name);
  return other.Owned();
}

TEST(TempRootClaim, IsNamedPerDriveLetterInTheGlobalNamespaceOnTheNtFamily) {
  char name[kTempRootClaimNameSize];
  FormatTempRootClaimName(2, true, name);
  EXPECT_STREQ(name, "Global\\MirvoDst.TempRoot.C");
  FormatTempRootClaimName(25, false, name);
  EXPECT_STREQ(name, "MirvoDst.TempRoot.Z");
}

TEST(TempRootClaim, HeldElsewhereIsRefusedUntilReleased) {
  ClaimHolder other(ClaimName(kDriveHeldElsewhere));
  ASSERT_TRUE(other.Owned());
  EXPECT_FALSE(ClaimTempRoot(kDriveHeldElsewhere));
  other.Release();
  EXPECT_TRUE(ClaimTempRoot(kDriveHeldElsewhere)) << "a claim given up is free again";
}

TEST(TempRootClaim, TakenOnceIsHeldForTheProcessAndTakenAgainWithoutFuss) {
  ASSERT_TRUE(ClaimTempRoot(kDriveClaimedHere));
  EXPECT_FALSE(OwnableElsewhere(ClaimName(kDriveClaimedHere)));
  EXPECT_TRUE(ClaimTempRoot(kDriveClaimedHere));
  EXPECT_TRUE(OwnableElsewhere(ClaimName(kDriveNeverClaimed))) << "other drives stay free";
}

// A launcher that died while holding the claim leaves its mutex abandoned;
// another process (here the test itself) may still hold a handle to it, so
// the mutex lives on. Its root belongs to nobody then, and the claim is taken.
DWORD WINAPI TakeAndDie(void* name) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, static_cast<const char*>(name));
  const bool owned = mutex != nullptr && WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
  // Ends owning it, without ReleaseMutex.
  if (mutex != nullptr) CloseHandle(mutex);
  return owned ? 0 : 1;
}

TEST(TempRootClaim, AnAbandonedClaimIsTaken) {
  const std::string name = ClaimName(kDriveAbandoned);
  HANDLE kept = CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(kept, nullptr);
  HANDLE dying = CreateThread(nullptr, 0, TakeAndDie, const_cast<char*>(name.c_str()), 0, nullptr);
  ASSERT_NE(dying, nullptr);
  ASSERT_EQ(WaitForSingleObject(dying, 10000), WAIT_OBJECT_0);
  DWORD owned = 1;
  GetExitCodeThread(dying, &owned);
  CloseHandle(dying);
  ASSERT_EQ(owned, 0u) << "the dying thread took the claim";

  EXPECT_TRUE(ClaimTempRoot(kDriveAbandoned));
  EXPECT_FALSE(OwnableElsewhere(name)) << "and holds it";
  CloseHandle(kept);
}

TEST(TempRootClaim, RefusesDriveIndicesOutsideAToZ) {
  EXPECT_FALSE(ClaimTempRoot(-1));
  EXPECT_FALSE(ClaimTempRoot(26));
}

// --- Clearing a root left from before ---------------------------------------

class TempRootClearing : public testing::Test {
 protected:
  std::string At(const std::string& relative) const { return base_.Join(relative); }
  void Write(const std::string& relative, const std::string& bytes = "x") {
    ASSERT_TRUE(WriteFileBytes(At(relative), bytes)) << relative;
  }
  void Folder(const std::string& relative) {
    ASSERT_TRUE(CreateDirectoryA(At(relative).c_str(), nullptr)) << relative;
  }
  void Link(const std::string& relative, const std::string& target) {
    links_.push_back(std::make_unique<test_support::HostLink>(At(relative), At(target)));
    ASSERT_TRUE(links_.back()->Made()) << relative;
  }
  // A folder of files outside the root that a link may point to.
  void Victim() {
    Folder("victim");
    Folder("victim\\inner");
    Write("victim\\photo.jpg", "photo");
    Write("victim\\inner\\album.txt", "album");
  }
  Paths VictimPaths() const {
    return {"victim", "victim\\inner", "victim\\photo.jpg", "victim\\inner\\album.txt"};
  }
  // The victim, and `link` (the root itself, or a folder below it next to a
  // leftover file) made a link to it.
  void PlantLink(const char* link) {
    Victim();
    if (std::string(link) != "~mirvo.tmp") {
      Folder("~mirvo.tmp");
      Write("~mirvo.tmp\\leftover.txt");
    }
    Link(link, "victim");
  }

  test_support::TempFolder base_;
  std::string root_ = base_.Join("~mirvo.tmp");
  // Removed before the folder, though its removal would leave what a link
  // points to alone as well.
  std::vector<std::unique_ptr<test_support::HostLink>> links_;
};

TEST_F(TempRootClearing, RemovesALeftoverTreeWithFilesTheManifestDoesNotName) {
  Folder("~mirvo.tmp");
  Folder("~mirvo.tmp\\disk1");
  Folder("~mirvo.tmp\\disk1\\deeper");
  Folder("~mirvo.tmp\\locked");
  Write("~mirvo.tmp\\disk1\\SETUP.EXE");
  Write("~mirvo.tmp\\disk1\\version.dll", "planted");
  Write("~mirvo.tmp\\disk1\\deeper\\notes.txt");
  Write("~mirvo.tmp\\readonly.txt");
  Write("~mirvo.tmp\\locked\\hidden.txt");
  ASSERT_TRUE(SetFileAttributesA(At("~mirvo.tmp\\readonly.txt").c_str(),
                                 FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA(At("~mirvo.tmp\\locked\\hidden.txt").c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesA(At("~mirvo.tmp\\locked").c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(ClearTempRoot(root_.c_str()), ClearOutcome::kCleared);
  EXPECT_EQ(Remaining(base_.Path()), Paths{});
}

TEST_F(TempRootClearing, WithoutARootHasNothingToDo) {
  EXPECT_EQ(ClearTempRoot(root_.c_str()), ClearOutcome::kCleared);
  EXPECT_EQ(Remaining(base_.Path()), Paths{});
}

TEST_F(TempRootClearing, LeavesARootThatIsAFileAsItIs) {
  Write("~mirvo.tmp", "a user's own file");
  EXPECT_EQ(ClearTempRoot(root_.c_str()), ClearOutcome::kRemains);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(root_, &bytes));
  EXPECT_EQ(bytes, "a user's own file");
}

// A setup whose launcher was killed still reads its files: the clearing
// finds one of them open and removes nothing at all, so the setup goes on
// with every file it was given.
TEST_F(TempRootClearing, AFileHeldOpenKeepsTheWholeTree) {
  Folder("~mirvo.tmp");
  Folder("~mirvo.tmp\\disk1");
  Folder("~mirvo.tmp\\disk2");
  Write("~mirvo.tmp\\disk1\\SETUP.INI");
  Write("~mirvo.tmp\\disk1\\os.dat");
  Write("~mirvo.tmp\\disk2\\data2.cab");
  test_support::HeldOpen held(At("~mirvo.tmp\\disk2\\data2.cab"));
  ASSERT_TRUE(held.Held());

  EXPECT_EQ(ClearTempRoot(root_.c_str()), ClearOutcome::kInUse);
  EXPECT_EQ(Remaining(base_.Path()),
            (Paths{"~mirvo.tmp", "~mirvo.tmp\\disk1", "~mirvo.tmp\\disk1\\SETUP.INI",
                   "~mirvo.tmp\\disk1\\os.dat", "~mirvo.tmp\\disk2",
                   "~mirvo.tmp\\disk2\\data2.cab"}));
}

// Names of full-width dots and backslash (U+FF0E U+FF0E U+FF3C), which an
// ANSI listing turns into "..\\victim": joined into a path they would name the
// folder and the file beside the root. Planted with the wide calls, as any
// user who made the root before could.
TEST_F(TempRootClearing, LookAlikeNamesNeverReachWhatTheyLookLike) {
  const std::wstring lookAlike = L"\xFF0E\xFF0E\xFF3C";
  Folder("victim");
  Write("victim\\photo.jpg", "photo");
  Write("victim.txt", "a file beside the root");
  Folder("~mirvo.tmp");
  const std::wstring root(root_.begin(), root_.end());
  ASSERT_TRUE(CreateDirectoryW((root + L"\\" + lookAlike + L"victim").c_str(), nullptr));
  HANDLE file = CreateFileW((root + L"\\" + lookAlike + L"victim.txt").c_str(), GENERIC_WRITE, 0,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  Write("~mirvo.tmp\\leftover.txt");

  const ClearOutcome outcome = ClearTempRoot(root_.c_str());

  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(At("victim\\photo.jpg"), &bytes) && bytes == "photo");
  EXPECT_TRUE(ReadFileBytes(At("victim.txt"), &bytes) && bytes == "a file beside the root");
  if (test_support::ReportsNineX()) {
    // ANSI only: a name is acted on only where it can be as itself (its
    // short name, which the listing gives in plain ASCII, names the same
    // entry); otherwise nothing goes at all.
    EXPECT_NE(outcome, ClearOutcome::kInUse);
    if (outcome == ClearOutcome::kCleared) {
      EXPECT_FALSE(FolderExists(root_));
    } else {
      EXPECT_TRUE(FileExists(At("~mirvo.tmp\\leftover.txt"))) << "nothing goes when something stays";
    }
    printf("[ measured ] 9x family: %s\n", outcome == ClearOutcome::kCleared
                                               ? "removed by their short names"
                                               : "refused, nothing removed");
  } else {
    // Listed and removed by their wide names: gone as themselves.
    EXPECT_EQ(outcome, ClearOutcome::kCleared);
    EXPECT_FALSE(FolderExists(root_));
  }
  EXPECT_TRUE(Remaining(base_.Path()).count("victim\\photo.jpg"));
  test_support::RemoveFolderTree(root_);
}

// A hard link in the root to a read-only file elsewhere: the flag belongs to
// the file, so clearing it for the link would make the other file writable.
TEST_F(TempRootClearing, AReadOnlyFileWithAnotherNameKeepsItsFlagAndTheRootStays) {
  Write("outside.txt", "read-only elsewhere");
  ASSERT_TRUE(SetFileAttributesA(At("outside.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  Folder("~mirvo.tmp");
  Write("~mirvo.tmp\\leftover.txt");
  ASSERT_TRUE(CreateHardLinkA(At("~mirvo.tmp\\link.txt").c_str(), At("outside.txt").c_str(),
                              nullptr));

  EXPECT_EQ(ClearTempRoot(root_.c_str()), ClearOutcome::kRemains);

  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(At("outside.txt"), &bytes) && bytes == "read-only elsewhere");
  EXPECT_TRUE(GetFileAttributesA(At("outside.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(FileExists(At("~mirvo.tmp\\leftover.txt"))) << "nothing goes when something stays";
  SetFileAttributesA(At("outside.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA(At("~mirvo.tmp\\link.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A link that is not read-only is only a name: it goes, the file stays.
TEST_F(TempRootClearing, AWritableHardLinkGoesAndTheFileItNamesStays) {
  Write("outside.txt", "kept");
  Folder("~mirvo.tmp");
  ASSERT_TRUE(CreateHardLinkA(At("~mirvo.tmp\\link.txt").c_str(), At("outside.txt").c_str(),
                              nullptr));

  EXPECT_EQ(ClearTempRoot(root_.c_str()), ClearOutcome::kCleared);
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(At("outside.txt"), &bytes) && bytes == "kept");
  EXPECT_EQ(Remaining(base_.Path()), Paths{"outside.txt"});
}

// What a link is made of: a folder below the root, or the root itself.
struct LinkCase {
  const char* name;
  const char* link;  // relative to the test folder
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const LinkCase& row, std::ostream* out) { *out << row.name; }

const LinkCase kLinkCases[] = {
    {"disk1 a link to a folder outside", "~mirvo.tmp\\disk1"},
    {"the root itself a link to a folder outside", "~mirvo.tmp"},
};

class TempRootClearingOfLinks : public TempRootClearing,
                                public testing::WithParamInterface<LinkCase> {};

TEST_P(TempRootClearingOfLinks, NeverWalksIntoALinkedFolder) {
  const LinkCase& c = GetParam();
  PlantLink(c.link);
  ASSERT_TRUE(GetFileAttributesA(At(c.link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << c.name;

  bool cleared = ClearTempRoot(root_.c_str()) == ClearOutcome::kCleared;

  // The link's folder keeps every file: whatever happened to the link, its
  // target was never listed.
  Paths remaining = Remaining(base_.Path());
  for (const std::string& path : VictimPaths())
    EXPECT_TRUE(remaining.count(path)) << c.name << ": " << path;
  std::string bytes;
  EXPECT_TRUE(ReadFileBytes(At("victim\\photo.jpg"), &bytes) && bytes == "photo") << c.name;
  // All or nothing: the leftover file beside the link goes exactly when the
  // root goes.
  if (std::string(c.link) != "~mirvo.tmp") {
    EXPECT_EQ(remaining.count("~mirvo.tmp\\leftover.txt") == 0, cleared) << c.name;
  }
  // Cleared exactly when nothing of the root is left. Wine opens a host link
  // only as what it points to, so there the link cannot be removed as itself:
  // it stays, and the root is reported as not cleared; Windows removes a
  // junction or directory link itself.
  EXPECT_EQ(cleared, !FolderExists(root_)) << c.name;
  printf("[ measured ] %s: %s\n", c.name, cleared ? "link removed, root cleared"
                                                  : "link left, root not cleared");
  links_.clear();
  test_support::RemoveFolderTree(root_);
  test_support::RemoveFolderTree(At("victim"));
}

INSTANTIATE_TEST_SUITE_P(Rows, TempRootClearingOfLinks, testing::ValuesIn(kLinkCases),
                         test_support::CaseName());

// The tests' own removal of a tree (every fixture's, and the end-to-end runs'
// of the temporary root) takes a link away as a link, like the launcher.
TEST_F(TempRootClearing, TheTestsOwnRemovalTakesALinkAwayAndLeavesWhatItPointsTo) {
  for (const LinkCase& c : kLinkCases) {
    PlantLink(c.link);

    EXPECT_TRUE(test_support::RemoveFolderTree(root_)) << c.name;
    EXPECT_EQ(Remaining(base_.Path()), VictimPaths()) << c.name;
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(At("victim\\photo.jpg"), &bytes) && bytes == "photo") << c.name;
    links_.clear();
    test_support::RemoveFolderTree(At("victim"));
  }
}

// --- The rights of a new root ------------------------------------------------

struct AceSeen {
  BYTE type;
  BYTE flags;
  ACCESS_MASK mask;
  std::string sid;
};

std::string SidText(PSID sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(sid, &text)) return "?";
  std::string result = text;
  LocalFree(text);
  return result;
}

std::vector<AceSeen> AcesOf(PACL acl) {
  std::vector<AceSeen> aces;
  for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) break;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    aces.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask,
                    SidText(&allowed->SidStart)});
  }
  return aces;
}

std::string TokenUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  DWORD buffer[64];
  DWORD returned = 0;
  bool ok = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &returned) != 0;
  CloseHandle(token);
  return ok ? SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : "";
}

std::string Describe(const std::vector<AceSeen>& aces) {
  std::string text;
  for (const AceSeen& ace : aces) {
    // The numbers fit a small buffer; the SID string, of any length, is added whole.
    char numbers[64];
    BoundedFormat(numbers, sizeof numbers, "type %u flags 0x%x mask 0x%lx ", ace.type, ace.flags,
                  ace.mask);
    text += numbers + ace.sid + "; ";
  }
  return text;
}

// The rights a root gives, each passed on to files and folders below.
struct RootRights {
  const char* name;
  bool asAdministrator;
  ACCESS_MASK userAccess;
  bool ownerRightsEntry;  // a fourth entry, OWNER RIGHTS reading and running
  bool ownedByAdministrators;
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const RootRights& row, std::ostream* out) { *out << row.name; }

constexpr ACCESS_MASK kFullAccess = FILE_ALL_ACCESS;
constexpr ACCESS_MASK kReadAndRun = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;  // 0x1200a9

const RootRights kRootRights[] = {
    // Not an administrator (an unelevated token, or an ordinary user): the
    // launcher itself writes as the user. The owner is the token's default.
    {"NotAnAdministratorUserAdministratorsAndSystemFull", false, kFullAccess, false, false},
    // An administrator (elevated): the user's unelevated programs may read
    // and run what is there, never write, delete or change its rights; the
    // launcher and the setup write as Administrators.
    {"AnAdministratorTheUserOnlyReadsAndRuns", true, kReadAndRun, true, true},
};

void ExpectRootAces(const RootRights& rights, const std::vector<AceSeen>& aces) {
  constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  struct Expected {
    std::string sid;
    ACCESS_MASK mask;
  };
  std::vector<Expected> expected = {{TokenUserSid(), rights.userAccess},
                                    {"S-1-5-32-544", kFullAccess},
                                    {"S-1-5-18", kFullAccess}};
  if (rights.ownerRightsEntry) expected.push_back({"S-1-3-4", kReadAndRun});
  ASSERT_EQ(aces.size(), expected.size()) << Describe(aces);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(aces[i].type, ACCESS_ALLOWED_ACE_TYPE) << i;
    EXPECT_EQ(aces[i].flags, kInherit) << i;
    EXPECT_EQ(aces[i].mask, expected[i].mask) << i << ": " << aces[i].sid;
    EXPECT_EQ(aces[i].sid, expected[i].sid) << i;
  }
}

class TempRootRights : public testing::TestWithParam<RootRights> {};

TEST_P(TempRootRights, TheDescriptorIsAProtectedListOfTheseEntries) {
  if (test_support::ReportsNineX()) GTEST_SKIP() << "built on the NT family only";
  const RootRights& rights = GetParam();
  RootSecurity security;
  memset(&security, 0xbd, sizeof security);
  ASSERT_TRUE(BuildRootSecurity(security, rights.asAdministrator));
  EXPECT_TRUE(IsValidSecurityDescriptor(&security.descriptor));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(&security.descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PRESENT);
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "no rights inherited from the drive root";
  EXPECT_FALSE(control & SE_DACL_DEFAULTED);
  BOOL present = FALSE, defaulted = TRUE;
  PACL acl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(&security.descriptor, &present, &acl, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  ExpectRootAces(rights, AcesOf(acl));
  ASSERT_GE(acl->AclSize, sizeof(ACL));
  EXPECT_LE(acl->AclSize, sizeof security.acl);

  PSID owner = nullptr;
  defaulted = TRUE;
  ASSERT_TRUE(GetSecurityDescriptorOwner(&security.descriptor, &owner, &defaulted));
  if (rights.ownedByAdministrators) {
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(SidText(owner), "S-1-5-32-544");
    EXPECT_FALSE(defaulted);
  } else {
    EXPECT_EQ(owner, nullptr) << "the token's default owner";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TempRootRights, testing::ValuesIn(kRootRights),
                         test_support::CaseName());

// Which of the two the launcher builds: by whether its token holds the
// Administrators group enabled. Wine gives every process an elevated
// administrator's token; an unelevated administrator's is the same with the
// group kept only for denying, which a restricted token on this thread
// stands for.
class ThreadToken {
 public:
  // Impersonates a copy of the process's token in which Administrators only
  // denies. Applied() is false when any step fails.
  ThreadToken() {
    HANDLE process = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &process)) return;
    alignas(DWORD) unsigned char administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    SID_AND_ATTRIBUTES disabled = {administrators, 0};
    HANDLE restricted = nullptr;
    if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
        CreateRestrictedToken(process, 0, 1, &disabled, 0, nullptr, 0, nullptr, &restricted)) {
      HANDLE impersonation = nullptr;
      if (DuplicateToken(restricted, SecurityImpersonation, &impersonation)) {
        applied_ = SetThreadToken(nullptr, impersonation) != FALSE;
        CloseHandle(impersonation);
      }
      CloseHandle(restricted);
    }
    CloseHandle(process);
  }
  ~ThreadToken() {
    if (applied_) RevertToSelf();
  }
  ThreadToken(const ThreadToken&) = delete;
  ThreadToken& operator=(const ThreadToken&) = delete;
  bool Applied() const { return applied_; }

 private:
  bool applied_ = false;
};

TEST(TempRootSecurityChoice, AnAdministratorsTokenGetsTheNarrowRightsAnUnelevatedOneNot) {
  if (test_support::ReportsNineX()) GTEST_SKIP() << "built on the NT family only";
  EXPECT_TRUE(RunsAsAdministrator()) << "Wine's processes run as elevated administrators";
  {
    ThreadToken unelevated;
    ASSERT_TRUE(unelevated.Applied());
    EXPECT_FALSE(RunsAsAdministrator()) << "Administrators only for denying";
  }
  EXPECT_TRUE(RunsAsAdministrator()) << "the process's own token again";
}

// Wine does not store an access list on its drives: it maps the one a
// folder is created with to the host's permission bits and reads back what
// those bits say (SYSTEM, and the owner with the owner's bits; Everyone with
// the others' bits). So the protection bit and the Administrators entry
// cannot be read back here (the descriptor test above covers them); what
// can be is that nobody but the user and the system is let in, where a
// folder made with default rights lets Everyone read.
std::vector<AceSeen> ReadBackAces(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL acl = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<AceSeen> aces = AcesOf(acl);
  LocalFree(descriptor);
  return aces;
}

// The user is let in at least to read and run (all, where the launcher does
// not run as an administrator; Wine reads back all in both cases).
bool OnlyUserAdministratorsAndSystem(const std::vector<AceSeen>& aces) {
  const std::string user = TokenUserSid();
  bool userLetIn = false;
  for (const AceSeen& ace : aces) {
    if (ace.sid != user && ace.sid != "S-1-5-32-544" && ace.sid != "S-1-5-18" &&
        ace.sid != "S-1-3-4") {
      return false;
    }
    if (ace.sid == user && (ace.mask & kReadAndRun) == kReadAndRun) userLetIn = true;
  }
  return userLetIn;
}

TEST(TempRootSecurity, ANewRootLetsInNobodyElseOnTheNtFamily) {
  test_support::TempFolder base;
  std::string root = base.Join("~mirvo.tmp");
  std::string plain = base.Join("plain");
  ASSERT_TRUE(CreateTempRootFolder(root.c_str()));
  ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
  ASSERT_TRUE(FolderExists(root));

  std::vector<AceSeen> rootAces = ReadBackAces(root), plainAces = ReadBackAces(plain);
  ASSERT_FALSE(plainAces.empty());
  EXPECT_FALSE(OnlyUserAdministratorsAndSystem(plainAces))
      << "default rights let in others: " << Describe(plainAces);
  if (test_support::ReportsNineX()) {
    // No descriptor is passed on the 9x family.
    EXPECT_EQ(Describe(rootAces), Describe(plainAces));
  } else {
    EXPECT_TRUE(OnlyUserAdministratorsAndSystem(rootAces)) << Describe(rootAces);
  }
  printf("[ measured ] read back: %s\n", Describe(rootAces).c_str());
}

TEST(TempRootSecurity, AnExistingRootIsNeverTakenOver) {
  test_support::TempFolder base;
  std::string root = base.Join("~mirvo.tmp");
  ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
  EXPECT_FALSE(CreateTempRootFolder(root.c_str()));
}

}  // namespace
}  // namespace remove_tests
