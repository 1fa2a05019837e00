#pragma once
// Removal of what expansion wrote, walking the distributive tree (never
// listing the disk, so files a user added are never touched).
//
// Virus scanners and indexers open a file just written, and a file or a
// folder they hold cannot go for that moment: a file refused with a sharing
// violation or access denied, or a folder that is not yet empty (a file
// deleted while another program holds it goes only when that program lets
// go), is tried again every 100 ms. The retries of one removal share about
// 3 seconds in all; once they are spent, such a failure is final at once.
// InstallShield's self-deleter, _ISDEL.EXE, still running for a moment
// after the setup ends, gets its ten seconds of its own.
#include "common/step_log.h"
#include "launcher/payload/distributive.h"

// True when everything of the tree went, folderPath with it (a folder goes
// once it is empty); false when anything stays: a file in use, a file or a
// folder the user added, or a file of the tree that was missing already.
// Every file or folder that was tried again gets one "cleanup" line in log
// (when given), naming it and saying whether it went.
bool RemoveTree(const DistributiveList& list, const char* folderPath,
                const StepLog* log = nullptr);
