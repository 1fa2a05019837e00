#pragma once
// Who made a leftover root, on the NT family. A root that another user made
// (its owner is neither the running user, the Administrators group nor the
// system) may hold what that user wants an administrator's run to act on,
// and is not cleared: it is that user's.
#include <windows.h>

enum class RootOwnership {
  kOurs,         // the running user, Administrators or the system, or no owner kept
  kAnotherUser,  // any other owner
  kUnknown,      // the owner cannot be read
};

// `root`: a handle with READ_CONTROL access.
RootOwnership ReadRootOwnership(HANDLE root);
