/*
 * Tells whether the object behind an open handle counts as ours, by the owner SID in its security
 * descriptor. The advapi32 calls are looked up first, then the owner is compared with the
 * well-known SIDs, and only an owner that is none of these is compared with the user of the
 * process token. A lookup or query that fails gives kUnknown, which keeps "cannot tell" apart from
 * "another user".
 */
#include "launcher/temp_root/root_owner.h"

#include "launcher/start/system_library.h"
#include "launcher/temp_root/native_files.h"

namespace {

// S-1-5-18 (SYSTEM), S-1-5-32-544 (Administrators) and S-1-1-0 (Everyone), as
// their bytes.
alignas(DWORD) const unsigned char kEveryoneSid[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
alignas(DWORD) const unsigned char kLocalSystemSid[] = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
alignas(DWORD) const unsigned char kAdministratorsSid[] = {1, 2, 0, 0, 0, 0, 0, 5,
                                                           32, 0, 0, 0, 0x20, 0x02, 0, 0};

// A descriptor holding an owner, and TOKEN_USER with its SID: both fit.
constexpr DWORD kDescriptorBytes = 512;
// TOKEN_USER holds only a pointer to the SID; the SID itself is written into the same buffer, so
// there must be room for both.
constexpr DWORD kTokenUserBytes = sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE;

// decltype takes only the type of each function, so naming them here makes no import of advapi32.
struct OwnerFunctions {
  decltype(&::GetKernelObjectSecurity) getObjectSecurity;
  decltype(&::GetSecurityDescriptorOwner) getDescriptorOwner;
  decltype(&::OpenProcessToken) openProcessToken;
  decltype(&::GetTokenInformation) getTokenInformation;
  decltype(&::EqualSid) equalSid;

  bool Load(const SystemLibrary& library) {
    return library.Find("GetKernelObjectSecurity", getObjectSecurity) &&
           library.Find("GetSecurityDescriptorOwner", getDescriptorOwner) &&
           library.Find("OpenProcessToken", openProcessToken) &&
           library.Find("GetTokenInformation", getTokenInformation) &&
           library.Find("EqualSid", equalSid);
  }
};

}  // namespace

RootOwnership ReadRootOwnership(HANDLE root) {
  const SystemLibrary advapi32 = SystemLibrary::FromSystemFolder("advapi32.dll");
  OwnerFunctions calls;
  if (!calls.Load(advapi32)) return RootOwnership::kUnknown;

  alignas(DWORD) BYTE descriptor[kDescriptorBytes];
  DWORD needed = 0;
  // Will point into descriptor, not to a copy, so that buffer has to last until the final
  // comparison.
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!calls.getObjectSecurity(root, OWNER_SECURITY_INFORMATION, descriptor, sizeof descriptor,
                               &needed) ||
      !calls.getDescriptorOwner(descriptor, &owner, &defaulted)) {
    return RootOwnership::kUnknown;
  }
  // A file system that keeps no owners (FAT) gives none, or Everyone: there is
  // no other user to tell from.
  if (owner == nullptr || calls.equalSid(owner, const_cast<unsigned char*>(kEveryoneSid))) {
    return RootOwnership::kOurs;
  }
  // What an administrator's process creates may be owned by the group instead of the user, so the
  // comparison with the token's user alone would take such a root for another user's.
  if (calls.equalSid(owner, const_cast<unsigned char*>(kLocalSystemSid)) ||
      calls.equalSid(owner, const_cast<unsigned char*>(kAdministratorsSid))) {
    return RootOwnership::kOurs;
  }
  OwnedHandle token;
  alignas(DWORD) BYTE user[kTokenUserBytes];
  DWORD returned = 0;
  if (!calls.openProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive()) ||
      !calls.getTokenInformation(token.Get(), TokenUser, user, sizeof user, &returned)) {
    return RootOwnership::kUnknown;
  }
  return calls.equalSid(owner, reinterpret_cast<TOKEN_USER*>(user)->User.Sid)
             ? RootOwnership::kOurs
             : RootOwnership::kAnotherUser;
}
