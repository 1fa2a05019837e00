#pragma once
// Which family of Windows the process runs on. The 9x family deletes a
// registry key together with its subkeys and keeps the Start menu per user;
// the NT family does neither.

// True when GetVersionExA succeeds and reports VER_PLATFORM_WIN32_NT; every
// other outcome, a failed call included, counts as the 9x family.
bool IsNtFamily();
