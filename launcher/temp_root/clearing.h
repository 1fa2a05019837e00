#pragma once
// A temporary root left from before (a launcher that was killed, a setup
// that never ended, or a folder someone else made) is removed before the
// expansion writes into it, so that what the setup runs from is only ours.
//
// Unlike the removal after a setup, this lists the disk, so files that the
// manifest does not name go too. Because anybody may have made what is in
// it, the clearing trusts nothing it lists, and acts only on what it can
// open as itself (handle_walk.h on the NT family, ansi_walk.h on the 9x
// family, which say how):
// - It never follows a junction, symbolic link or other reparse point: the
//   link itself is removed, never what it points to; what the platform
//   cannot open as itself, without following it, stays.
// - It acts on a name only as the file system gave it: a name the platform
//   would rewrite on the way (a trailing dot or blank, a look-alike character
//   converted) is never joined into a path, and an entry reached by such a
//   name counts as remaining.
// - It never changes the attributes of a link or of a file that has another
//   name elsewhere (a hard link): they belong to what it names.
// - On the NT family, a root made by another user is that user's, and stays.
// - It looks at everything first and removes nothing when anything is in use
//   (a setup still running from the root reads or runs its files: an open
//   refused for sharing) or cannot be removed as it stands.

enum class ClearOutcome {
  kCleared,  // nothing exists at the root afterwards (or nothing existed)
  kInUse,    // an entry below the root is open in another program: nothing removed
  kRemains,  // something would stay or stays: a name that cannot be acted on,
             // a read-only link or file with other links, a link the platform
             // cannot open as itself, or a root that is a file rather than a
             // folder (which may be a user's own and is left untouched)
  kMadeByAnotherUser,  // the root's owner is another user (NT family): nothing removed
};

// rootPath: a whole path, "X:\~mirvo.tmp".
ClearOutcome ClearTempRoot(const char* rootPath);
