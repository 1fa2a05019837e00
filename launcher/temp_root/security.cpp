#include "launcher/temp_root/security.h"

#include "common/owned_handle.h"
#include "common/platform_family.h"
#include "launcher/start/system_library.h"

namespace {

// Well-known SIDs as their bytes (revision, count, authority, subauthorities):
// S-1-5-18 (SYSTEM), S-1-5-32-544 (Administrators) and S-1-3-4 (OWNER RIGHTS).
alignas(DWORD) const unsigned char kLocalSystemSid[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
alignas(DWORD) const unsigned char kAdministratorsSid[] = {1, 2, 0, 0, 0, 0, 0, 5,
                                                           32, 0, 0, 0, 0x20, 0x02, 0, 0};
alignas(DWORD) const unsigned char kOwnerRightsSid[] = {1, 1, 0, 0, 0, 0, 0, 3, 4, 0, 0, 0};

// For the root and, through the inheritance flags, for every file and folder
// the expansion makes in it: full access, or reading and running only (list
// and read, attributes, security read, synchronize, traverse and execute;
// no write, no delete, no change of rights).
constexpr DWORD kFullAccess = FILE_ALL_ACCESS;
constexpr DWORD kReadAndRunAccess = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
constexpr BYTE kRootAceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// TOKEN_USER and the SID it points to.
constexpr DWORD kTokenUserSize = sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE;

// The security functions the descriptor needs. SetSecurityDescriptorControl
// is missing before Windows 2000, and with it the inheritance it guards
// against: NT 4.0 applies an explicit access list as it stands.
struct SecurityFunctions {
  decltype(&::OpenProcessToken) openProcessToken;
  decltype(&::GetTokenInformation) getTokenInformation;
  decltype(&::IsValidSid) isValidSid;
  decltype(&::GetLengthSid) getLengthSid;
  decltype(&::InitializeAcl) initializeAcl;
  decltype(&::AddAccessAllowedAce) addAccessAllowedAce;
  decltype(&::GetAce) getAce;
  decltype(&::InitializeSecurityDescriptor) initializeSecurityDescriptor;
  decltype(&::SetSecurityDescriptorDacl) setSecurityDescriptorDacl;
  decltype(&::SetSecurityDescriptorOwner) setSecurityDescriptorOwner;
  decltype(&::SetSecurityDescriptorControl) setSecurityDescriptorControl;

  bool Load(const SystemLibrary& library) {
    library.Find("SetSecurityDescriptorControl", setSecurityDescriptorControl);
    return library.Find("OpenProcessToken", openProcessToken) &&
           library.Find("GetTokenInformation", getTokenInformation) &&
           library.Find("IsValidSid", isValidSid) && library.Find("GetLengthSid", getLengthSid) &&
           library.Find("InitializeAcl", initializeAcl) &&
           library.Find("AddAccessAllowedAce", addAccessAllowedAce) &&
           library.Find("GetAce", getAce) &&
           library.Find("InitializeSecurityDescriptor", initializeSecurityDescriptor) &&
           library.Find("SetSecurityDescriptorDacl", setSecurityDescriptorDacl) &&
           library.Find("SetSecurityDescriptorOwner", setSecurityDescriptorOwner);
  }
};

bool ReadTokenUser(const SecurityFunctions& api, DWORD (&buffer)[kTokenUserSize / sizeof(DWORD) + 1],
                   PSID* user) {
  OwnedHandle token;
  if (!api.openProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
  DWORD returned = 0;
  if (!api.getTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &returned)) {
    return false;
  }
  *user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  return *user != nullptr && api.isValidSid(*user);
}

// One ACE, passed on to files and folders below.
bool AddRootAce(const SecurityFunctions& api, PACL acl, PSID sid, DWORD access) {
  if (!api.addAccessAllowedAce(acl, ACL_REVISION, access, sid)) return false;
  void* ace = nullptr;
  if (!api.getAce(acl, acl->AceCount - 1, &ace)) return false;
  // AddAccessAllowedAceEx would set the flags at once, but it is new in
  // Windows 2000.
  static_cast<ACE_HEADER*>(ace)->AceFlags = kRootAceFlags;
  return true;
}

}  // namespace

bool RunsAsAdministrator() {
  const SystemLibrary advapi = SystemLibrary::FromSystemFolder("advapi32.dll");
  decltype(&::CheckTokenMembership) checkTokenMembership;
  if (!advapi.Find("CheckTokenMembership", checkTokenMembership)) return false;
  // No token: the thread's, which is the process's own unless it
  // impersonates. A group that only denies is no membership here.
  BOOL member = FALSE;
  return checkTokenMembership(nullptr, const_cast<unsigned char*>(kAdministratorsSid), &member) &&
         member;
}

bool BuildRootSecurity(RootSecurity& security, bool asAdministrator) {
  // advapi32 by its full path in the system folder, freed again at the end.
  const SystemLibrary advapi = SystemLibrary::FromSystemFolder("advapi32.dll");
  SecurityFunctions api;
  if (!api.Load(advapi)) return false;

  DWORD tokenUser[kTokenUserSize / sizeof(DWORD) + 1];
  PSID user = nullptr;
  if (!ReadTokenUser(api, tokenUser, &user)) return false;

  PSID administrators = const_cast<unsigned char*>(kAdministratorsSid);
  // As an administrator, a fourth entry: an owner may always read and change
  // an object's rights, whatever its list says, unless the list names OWNER
  // RIGHTS (Vista on), which then stands for the owner's rights instead. The
  // files the elevated launcher and setup make below are owned by their
  // token's default owner, which is Administrators unless a policy makes it
  // the creator, that is the same user as the unelevated programs.
  const struct {
    PSID sid;
    DWORD access;
  } entries[] = {
      {user, asAdministrator ? kReadAndRunAccess : kFullAccess},
      {administrators, kFullAccess},
      {const_cast<unsigned char*>(kLocalSystemSid), kFullAccess},
      {const_cast<unsigned char*>(kOwnerRightsSid), kReadAndRunAccess},
  };
  const size_t entryCount = asAdministrator ? 4 : 3;
  DWORD aclSize = sizeof(ACL);
  for (size_t i = 0; i < entryCount; ++i) {
    aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + api.getLengthSid(entries[i].sid);
  }
  if (aclSize > sizeof security.acl) return false;

  PACL acl = reinterpret_cast<PACL>(security.acl);
  if (!api.initializeAcl(acl, aclSize, ACL_REVISION)) return false;
  for (size_t i = 0; i < entryCount; ++i) {
    if (!AddRootAce(api, acl, entries[i].sid, entries[i].access)) return false;
  }

  if (!api.initializeSecurityDescriptor(&security.descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !api.setSecurityDescriptorDacl(&security.descriptor, TRUE, acl, FALSE)) {
    return false;
  }
  // The root itself is owned by Administrators, not left to that default:
  // the group carries the owner attribute in every token that holds it
  // enabled.
  if (asAdministrator &&
      !api.setSecurityDescriptorOwner(&security.descriptor, administrators, FALSE)) {
    return false;
  }
  if (api.setSecurityDescriptorControl != nullptr &&
      !api.setSecurityDescriptorControl(&security.descriptor, SE_DACL_PROTECTED,
                                        SE_DACL_PROTECTED)) {
    return false;
  }
  return true;
}

bool CreateTempRootFolder(const char* rootPath) {
  if (!IsNtFamily()) return CreateDirectoryA(rootPath, nullptr) != FALSE;

  RootSecurity security;
  if (!BuildRootSecurity(security, RunsAsAdministrator())) return false;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &security.descriptor, FALSE};
  return CreateDirectoryA(rootPath, &attributes) != FALSE;
}
