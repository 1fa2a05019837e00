#include "launcher/temp_root/security.h"

#include "common/platform_family.h"
#include "launcher/start/system_library.h"

namespace {

// Well-known SIDs as their bytes (revision, count, authority, subauthorities):
// S-1-5-18 (SYSTEM) and S-1-5-32-544 (Administrators).
alignas(DWORD) const unsigned char kLocalSystemSid[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
alignas(DWORD) const unsigned char kAdministratorsSid[] = {1, 2, 0, 0, 0, 0, 0, 5,
                                                           32, 0, 0, 0, 0x20, 0x02, 0, 0};

// FILE_ALL_ACCESS, for the root and, through the inheritance flags, for every
// file and folder the expansion makes in it.
constexpr DWORD kRootAccess = FILE_ALL_ACCESS;
constexpr BYTE kRootAceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// TOKEN_USER and the SID it points to.
constexpr DWORD kTokenUserSize = sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE;

class TokenHandle {
 public:
  TokenHandle() = default;
  ~TokenHandle() {
    if (handle != nullptr) CloseHandle(handle);
  }
  TokenHandle(const TokenHandle&) = delete;
  TokenHandle& operator=(const TokenHandle&) = delete;
  HANDLE handle = nullptr;
};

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
           library.Find("SetSecurityDescriptorDacl", setSecurityDescriptorDacl);
  }
};

bool ReadTokenUser(const SecurityFunctions& api, DWORD (&buffer)[kTokenUserSize / sizeof(DWORD) + 1],
                   PSID* user) {
  TokenHandle token;
  if (!api.openProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.handle)) return false;
  DWORD returned = 0;
  if (!api.getTokenInformation(token.handle, TokenUser, buffer, sizeof buffer, &returned)) {
    return false;
  }
  *user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  return *user != nullptr && api.isValidSid(*user);
}

// One full-access ACE, passed on to files and folders below.
bool AddRootAce(const SecurityFunctions& api, PACL acl, PSID sid) {
  if (!api.addAccessAllowedAce(acl, ACL_REVISION, kRootAccess, sid)) return false;
  void* ace = nullptr;
  if (!api.getAce(acl, acl->AceCount - 1, &ace)) return false;
  // AddAccessAllowedAceEx would set the flags at once, but it is new in
  // Windows 2000.
  static_cast<ACE_HEADER*>(ace)->AceFlags = kRootAceFlags;
  return true;
}

}  // namespace

bool BuildRootSecurity(RootSecurity& security) {
  // advapi32 by its full path in the system folder, freed again at the end.
  const SystemLibrary advapi = SystemLibrary::FromSystemFolder("advapi32.dll");
  SecurityFunctions api;
  if (!api.Load(advapi)) return false;

  DWORD tokenUser[kTokenUserSize / sizeof(DWORD) + 1];
  PSID user = nullptr;
  if (!ReadTokenUser(api, tokenUser, &user)) return false;

  PSID sids[] = {user, const_cast<unsigned char*>(kAdministratorsSid),
                 const_cast<unsigned char*>(kLocalSystemSid)};
  DWORD aclSize = sizeof(ACL);
  for (PSID sid : sids) aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + api.getLengthSid(sid);
  if (aclSize > sizeof security.acl) return false;

  PACL acl = reinterpret_cast<PACL>(security.acl);
  if (!api.initializeAcl(acl, aclSize, ACL_REVISION)) return false;
  for (PSID sid : sids) {
    if (!AddRootAce(api, acl, sid)) return false;
  }

  if (!api.initializeSecurityDescriptor(&security.descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !api.setSecurityDescriptorDacl(&security.descriptor, TRUE, acl, FALSE)) {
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
  if (!BuildRootSecurity(security)) return false;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &security.descriptor, FALSE};
  return CreateDirectoryA(rootPath, &attributes) != FALSE;
}
