#pragma once
// The clearing of a leftover root on the 9x family, whose file calls are ANSI
// only and act by path. A listed name is the ANSI form of the entry's name,
// which the conversion may have changed (a full-width dot comes back as ".",
// a letter the code page lacks as "?"), and the platform rewrites a path as
// it looks it up ("a." is looked up as "a"): joined into a path, such a name
// could name another entry, or one outside the root through it. So a name is
// joined only when it names what was listed, and otherwise the entry counts
// as remaining:
// - it holds no "?" (nor another character no name may hold);
// - no other name of the same listing reads the same, letter case aside;
// - looked up by the joined path, the platform finds an entry of the very
//   long and short names listed, and looked up by its short name, the same
//   long name.
// The family has no links of its own: an entry that reports a reparse point
// (as Wine's host links do) counts as remaining. This is robustness, not
// security: the family has no users to keep apart.
#include "launcher/temp_root/clearing.h"

ClearOutcome ClearByAnsiNames(const char* rootPath);
