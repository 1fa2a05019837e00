#pragma once
// The temporary root created with rights of its own. A folder made at a
// drive root inherits rights that let every user add files, so another user
// could plant a library beside disk1\setup.exe while the setup runs. On the
// NT family the root gets an explicit access list, protected from
// inheritance, that lets in the running user, Administrators and SYSTEM only,
// passed on to every file and folder below. Administrators and SYSTEM have
// full access. The user has full access too, unless the launcher runs as an
// administrator (from Vista on: elevated): then the user may only read and
// run, Administrators own the root and an owner's own rights are reading and
// running too, because the user's unelevated programs carry the same user
// and could otherwise swap a checked file before the elevated setup runs it.
// The 9x family has no file security: the root is a plain folder there.
#include <windows.h>

// The descriptor passed when the root is created. Absolute: it points into
// its own access list, so it cannot be copied.
struct RootSecurity {
  RootSecurity() = default;
  RootSecurity(const RootSecurity&) = delete;
  RootSecurity& operator=(const RootSecurity&) = delete;

  SECURITY_DESCRIPTOR descriptor;
  // Four ACEs of at most SECURITY_MAX_SID_SIZE (68) bytes each, and the
  // list's header: 312 bytes. (The user's SID is the only one that long.)
  alignas(DWORD) unsigned char acl[320];
};

// Whether the launcher's token holds the Administrators group enabled, so
// that the root's Administrators entry is what lets it write: an elevated
// administrator from Vista on, any administrator before. False for a
// filtered (unelevated) token, where the group only denies, and on NT 4,
// which cannot be asked (CheckTokenMembership is new in Windows 2000).
bool RunsAsAdministrator();

// Builds the descriptor (NT family only) for a launcher that runs as an
// administrator or not. advapi32 is loaded for it from the system folder
// and released again; it is no import of the launcher, which also runs
// where it has no security functions. False when any step fails.
bool BuildRootSecurity(RootSecurity& security, bool asAdministrator);

// Creates the root folder: on the NT family with BuildRootSecurity's
// descriptor for RunsAsAdministrator(), on the 9x family with none. False
// when the descriptor cannot be built or the folder cannot be created, an
// existing one included (the root must be one this launcher made).
bool CreateTempRootFolder(const char* rootPath);
