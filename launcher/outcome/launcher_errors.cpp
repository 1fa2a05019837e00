#include "launcher/outcome/launcher_errors.h"

#include "common/bounded_text.h"
#include "launcher/outcome/messages.h"

namespace {

constexpr LauncherErrorRow kErrors[] = {
    {LauncherError::kNone, nullptr, kExitDone, nullptr},
    {LauncherError::kInterrupted, nullptr, kExitInterrupted, nullptr},
    {LauncherError::kRootClaimedElsewhere, kTextCannotCreateTempDir, kExitAnotherLauncher,
     "the temporary root is claimed by another launcher"},
    // Which processes run is logged by the run, from the check.
    {LauncherError::kRootSetupRuns, kTextCannotCreateTempDir, kExitAnotherLauncher, nullptr},
    {LauncherError::kRootInUse, kTextCannotCreateTempDir, kExitAnotherLauncher,
     "a file of the temporary root left from before is in use (a setup may still run from it)"},
    {LauncherError::kRootRemains, kTextCannotCreateTempDir, kExitTempUnwritable,
     "the temporary root left from before cannot be removed"},
    {LauncherError::kRootOfAnotherUser, kTextRootOfAnotherUser, kExitRootOfAnotherUser,
     "the temporary root left from before belongs to another user; nothing of it is removed"},
    {LauncherError::kRootNotCreated, kTextCannotCreateTempDir, kExitTempUnwritable, nullptr},
    {LauncherError::kFolderNotCreated, kTextCannotCreateTempDir, kExitTempUnwritable, nullptr},
    {LauncherError::kResourceNotFound, kTextCannotFindResource, kExitDamagedPayload, nullptr},
    {LauncherError::kResourceNotSized, kTextCannotSizeResource, kExitDamagedPayload, nullptr},
    {LauncherError::kResourceWrongSize, kTextWrongResourceSize, kExitDamagedPayload, nullptr},
    {LauncherError::kResourceNotLoaded, kTextCannotLoadResource, kExitDamagedPayload, nullptr},
    {LauncherError::kResourceNotLocked, kTextCannotLockResource, kExitDamagedPayload, nullptr},
    {LauncherError::kChecksumIncorrect, kTextChecksumIncorrect, kExitDamagedPayload, nullptr},
    {LauncherError::kImageChecksumIncorrect, kTextChecksumIncorrect, kExitDamagedPayload,
     "the launcher's file does not match the checksum in its header; nothing is written"},
    {LauncherError::kImageNotRead, kTextChecksumIncorrect, kExitDamagedPayload,
     "the launcher's file cannot be read to check it; nothing is written"},
    {LauncherError::kFileNotCreated, kTextCannotCreateTempFile, kExitTempUnwritable, nullptr},
    {LauncherError::kFileNotWritten, kTextCannotWriteTempFile, kExitTempUnwritable, nullptr},
    {LauncherError::kDialogNotOpened, kTextCannotOpenDialog, kExitOtherError, nullptr},
    {LauncherError::kSetupNotStarted, kTextCannotRunSetup, kExitSetupNotStarted, nullptr},
    {LauncherError::kLayoutNotEmpty, kTextLayoutNotEmpty, kExitLayoutNotEmpty, nullptr},
    {LauncherError::kLayoutNoRoom, kTextLayoutNoRoom, kExitLayoutNoRoom, nullptr},
    {LauncherError::kSourceMismatch, kTextSourceMismatch, kExitDamagedPayload, nullptr},
};

constexpr bool EveryErrorHasItsRow() {
  constexpr int count = static_cast<int>(LauncherError::kCount);
  if (sizeof kErrors / sizeof kErrors[0] != count) return false;
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(kErrors[i].error) != i) return false;
  // Only the two outcomes that are no failure show nothing.
  for (int i = static_cast<int>(LauncherError::kInterrupted) + 1; i < count; ++i)
    if (kErrors[i].text == nullptr) return false;
  return true;
}
static_assert(EveryErrorHasItsRow(),
              "one row per error, in the enumeration's order, every failure with its text");

}  // namespace

const LauncherErrorRow& ErrorRow(LauncherError error) {
  return kErrors[static_cast<int>(error)];
}

bool FormatErrorText(LauncherError error, const char* detail, char* out, size_t size) {
  const char* text = ErrorRow(error).text;
  if (text == nullptr) return false;
  return BoundedFormat(out, size, text, detail != nullptr ? detail : "");
}
