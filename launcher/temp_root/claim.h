#pragma once
// The temporary root X:\~mirvo.tmp claimed for this process. A launcher
// started while another one waits for its setup engine opens a dialog of its
// own; without the claim its Next would clear and refill the root that the
// running setup reads from.

#include <stddef.h>

// Room for the name of a drive's claim: "Global\MirvoDst.TempRoot.C".
constexpr size_t kTempRootClaimNameSize = 32;

// The name of the claim of drive index 0 (A:) .. 25 (Z:). On the NT family
// it lives in the global namespace, so that a launcher of another session
// (another user logged on at the same time) sees it too.
void FormatTempRootClaimName(int drive, bool global, char (&out)[kTempRootClaimNameSize]);

// Takes the claim of the drive's root for this process, or finds that this
// process holds it already. It is held until the process ends (the setup is
// run and the root removed at the very end). False when another process
// holds it, or when it cannot be taken at all: the root must then not be
// touched.
bool ClaimTempRoot(int drive);
