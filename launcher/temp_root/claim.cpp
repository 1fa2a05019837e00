#include "launcher/temp_root/claim.h"

#include <windows.h>

#include "common/bounded_text.h"
#include "common/platform_family.h"

namespace {

constexpr int kDriveCount = 26;

// The claims this process holds, one mutex per drive letter. Never closed:
// the system releases them when the process ends, after the setup has ended
// and the root is gone.
HANDLE heldClaims[kDriveCount];

// Opens (or creates) the named mutex and tries to own it without waiting.
// An abandoned mutex belonged to a launcher that died: its root is ours now.
HANDLE TakeMutex(const char* name) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return nullptr;
  DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return mutex;
  CloseHandle(mutex);
  return nullptr;
}

}  // namespace

void FormatTempRootClaimName(int drive, bool global, char (&out)[kTempRootClaimNameSize]) {
  const char letter[2] = {static_cast<char>('A' + drive), '\0'};
  BoundedCopy(out, global ? "Global\\" : "");
  BoundedAppend(out, "MirvoDst.TempRoot.");
  BoundedAppend(out, letter);
}

bool ClaimTempRoot(int drive) {
  if (drive < 0 || drive >= kDriveCount) return false;
  if (heldClaims[drive] != nullptr) return true;

  char name[kTempRootClaimNameSize];
  // Windows NT 4.0 without Terminal Services has no "Global\" namespace and
  // refuses a backslash in the name; there the plain name is machine-wide.
  // Only that refusal falls back: a claim that exists but may not be opened
  // (another user's) must count as held.
  bool global = IsNtFamily();
  FormatTempRootClaimName(drive, global, name);
  HANDLE mutex = TakeMutex(name);
  if (mutex == nullptr && global) {
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_PATHNAME ||
        error == ERROR_INVALID_NAME) {
      FormatTempRootClaimName(drive, false, name);
      mutex = TakeMutex(name);
    }
  }
  if (mutex == nullptr) return false;
  heldClaims[drive] = mutex;
  return true;
}
