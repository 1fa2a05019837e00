#pragma once
// X:\~mirvo.tmp made ready for the files on one drive: the root claimed for
// this process, whatever was there before removed, the root created anew
// (with rights of its own on the NT family). ExpandTree then writes into it.
#include "launcher/outcome/launcher_errors.h"
#include "launcher/temp_root/orphan_check.h"

// kNone once the root of `drive` (0 = A:) is ours and empty. With nothing
// written (and nothing removed either): kRootClaimedElsewhere when another
// launcher holds the root, kRootSetupRuns when a setup still runs from an old
// root (`running` then says which of its processes, for the log; it is ""
// otherwise), kRootInUse when a file of an old root is in use,
// kRootOfAnotherUser when another user made the old root, kRootRemains when
// something of it would stay, kRootNotCreated when the root cannot be created.
LauncherError PrepareTempRoot(int drive, char (&running)[kOrphanDescriptionSize]);
