#pragma once
// A temporary root left from before (a launcher that was killed, a setup
// that never ended, or a folder someone else made) is removed before the
// expansion writes into it, so that what the setup runs from is only ours.
//
// Unlike the removal after a setup, this lists the disk, so files that the
// manifest does not name go too. Because anybody may have made what is in
// it, the clearing trusts nothing it lists:
// - It never follows a junction, symbolic link or other reparse point: the
//   link itself is removed, never what it points to.
// - It acts on a name only as the file system gave it. On the NT family the
//   listing and the removal use the wide calls, so a name of look-alike
//   characters (full-width dots and backslash) is removed as itself. On the
//   9x family, whose calls are ANSI only, a listed name that a conversion
//   could have produced (a path separator, a wildcard, a second "." or "..")
//   is never joined into a path.
// - It never changes the attributes of a file that has another name
//   elsewhere (a hard link): attributes belong to the file, not to the name.
// - It looks at everything first and removes nothing when anything is in use
//   (a setup still running from the root reads or runs its files) or
//   cannot be removed as it stands.

enum class ClearOutcome {
  kCleared,  // nothing exists at the root afterwards (or nothing existed)
  kInUse,    // a file below the root is open in another program: nothing removed
  kRemains,  // something would stay or stays: a name that cannot be acted on,
             // a read-only file with other links, a path too long to walk, a
             // link that will not go, or a root that is a file rather than a
             // folder (which may be a user's own and is left untouched)
};

ClearOutcome ClearTempRoot(const char* rootPath);
