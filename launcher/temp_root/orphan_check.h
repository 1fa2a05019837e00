#pragma once
// A temporary root left from before may still be in use: its launcher was
// killed (or ended otherwise) while the setup ran, and the setup reads on
// from it. Whether a file is open says little (a running program's image or
// a cabinet read a moment ago need not be), but the setup's processes are
// still in the root's job, which outlives the launcher that made it.
#include <stddef.h>

// Room for the description of what runs: the first processes by name and id.
constexpr size_t kOrphanDescriptionSize = 512;

// True when a setup still runs from the drive's root: the root's job holds a
// process of the setup (not one it started for the user from elsewhere:
// SetupPlaces), or exists and may not be opened (another user's). `running` then
// says which, for the log ("a setup still runs from C:\~mirvo.tmp:
// _INST32I.EX_ (pid 40)"). A job with no process left counts as gone, and
// so does a platform without jobs (there the clearing's look at the files
// is all there is).
bool RootSetupRuns(int drive, char (&running)[kOrphanDescriptionSize]);
