#pragma once
// The clearing of a leftover root on the NT family, by handle: the root is
// opened through its \\?\ path (no part of it rewritten), and every entry
// below it relative to the folder handle it was listed from, by the exact
// name the listing gave, without following a link. What the clearing decides
// on, it decides from that handle, and it deletes through the same handle:
// - an entry whose handle does not name the entry listed (a link the
//   platform followed all the same, a name it rewrote) counts as remaining;
// - a link (a reparse point) or a file with another name elsewhere (a hard
//   link) is removed as a name, never entered and its attributes never
//   changed (they would be the other file's);
// - a folder is walked only while it is held open without delete sharing,
//   so nobody can rename it away or put a link in its place meanwhile;
// - only an open that fails for sharing means "in use".
#include <windows.h>

#include "launcher/temp_root/clearing.h"
#include "launcher/temp_root/native_files.h"

// rootPath: a whole path "X:\..." (wide).
ClearOutcome ClearByHandle(const NativeFileCalls& calls, const WCHAR* rootPath);
