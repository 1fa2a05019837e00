#include "launcher/temp_root/preparation.h"

#include "launcher/temp_root/claim.h"
#include "launcher/temp_root/clearing.h"
#include "launcher/temp_root/security.h"
#include "launcher/temp_root/temp_root.h"

namespace {

LauncherError ClearingError(ClearOutcome outcome) {
  switch (outcome) {
    case ClearOutcome::kCleared: return LauncherError::kNone;
    case ClearOutcome::kInUse: return LauncherError::kRootInUse;
    case ClearOutcome::kMadeByAnotherUser: return LauncherError::kRootOfAnotherUser;
    case ClearOutcome::kRemains: break;
  }
  return LauncherError::kRootRemains;
}

}  // namespace

LauncherError PrepareTempRoot(int drive, char (&running)[kOrphanDescriptionSize]) {
  running[0] = '\0';
  char tempRoot[kTempRootLength + 1];
  FormatTempRoot(drive, tempRoot);
  // The claim: another launcher's setup may run from this root, and then
  // nothing is touched.
  if (!ClaimTempRoot(drive)) return LauncherError::kRootClaimedElsewhere;
  // The root's job: a setup whose launcher was killed still runs from it,
  // whether or not it holds a file open at this moment.
  if (RootSetupRuns(drive, running)) return LauncherError::kRootSetupRuns;
  // The clearing: whatever is there from before goes, all of it or nothing:
  // a setup whose launcher was killed may still run from it, and if anything
  // stays, the root is not one the setup can be trusted to run from.
  const ClearOutcome cleared = ClearTempRoot(tempRoot);
  if (cleared != ClearOutcome::kCleared) return ClearingError(cleared);
  // A root of our own making (ExpandTree then finds it and uses it).
  if (!CreateTempRootFolder(tempRoot)) return LauncherError::kRootNotCreated;
  return LauncherError::kNone;
}
