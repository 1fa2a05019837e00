#pragma once
// The per-user autostart entry of the background runner, MirvoRun.exe.

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunnerAutostartValue[] = "MirvoRun";

// Writes command (the quoted path of MirvoRun.exe) as "MirvoRun", creating
// the Run key when there is none.
void SetRunnerAutostart(const char* command);
