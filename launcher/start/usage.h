#pragma once
// MirvoDst.exe /? (or /HELP): a box with the launcher's caption that lists
// its switches and the exit codes of an unattended run.

void ShowUsage();
