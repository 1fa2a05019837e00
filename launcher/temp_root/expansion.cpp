#include "launcher/temp_root/expansion.h"

#include "launcher/payload/remove_tree.h"
#include "launcher/run/messages.h"
#include "launcher/run/run_state.h"
#include "launcher/temp_root/claim.h"
#include "launcher/temp_root/clearing.h"
#include "launcher/temp_root/security.h"
#include "launcher/temp_root/temp_root.h"

namespace {

// The root is not ours to use: nothing has been written, so there is nothing
// to remove either.
bool RefuseRoot(HWND owner, LauncherError error) {
  ShowLauncherError(owner, error);
  return false;
}

LauncherError ClearingError(ClearOutcome outcome) {
  return outcome == ClearOutcome::kInUse ? LauncherError::kRootInUse
                                         : LauncherError::kRootRemains;
}

}  // namespace

bool ExpandToTempRoot(int drive, HWND owner, ExpandCallback callback, void* context,
                      ExpandProgress* progress) {
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(drive, tempRoot);
  // 1. Another launcher's setup may run from this root: touch nothing.
  if (!ClaimTempRoot(drive)) return RefuseRoot(owner, LauncherError::kRootClaimedElsewhere);
  // 2. Whatever is there from before goes, all of it or nothing: a setup
  //    whose launcher was killed may still run from it, and if anything
  //    stays, the root is not one the setup can be trusted to run from.
  const ClearOutcome cleared = ClearTempRoot(tempRoot);
  if (cleared != ClearOutcome::kCleared) return RefuseRoot(owner, ClearingError(cleared));
  // 3. A root of our own making (ExpandTree then finds it and uses it).
  if (!CreateTempRootFolder(tempRoot)) return RefuseRoot(owner, LauncherError::kRootNotCreated);
  // 4. The files, and on failure what was written of them.
  Distributive& root = launcher::state.root;
  if (ExpandTree(root.top, tempRoot, owner, launcher::state.module, callback, context,
                 progress)) {
    return true;
  }
  RemoveTree(root.top, tempRoot);
  return false;
}
