#pragma once
// The temporary root created with rights of its own. A folder made at a
// drive root inherits rights that let every user add files, so another user
// could plant a library beside disk1\setup.exe while the setup runs. On the
// NT family the root gets an explicit access list, protected from
// inheritance, that lets in the running user, Administrators and SYSTEM only
// (each with full access, passed on to every file and folder below). The 9x
// family has no file security: the root is a plain folder there.
#include <windows.h>

// The descriptor passed when the root is created. Absolute: it points into
// its own access list, so it cannot be copied.
struct RootSecurity {
  RootSecurity() = default;
  RootSecurity(const RootSecurity&) = delete;
  RootSecurity& operator=(const RootSecurity&) = delete;

  SECURITY_DESCRIPTOR descriptor;
  // Three ACEs of at most SECURITY_MAX_SID_SIZE (68) bytes each, and the
  // list's header: 236 bytes.
  alignas(DWORD) unsigned char acl[256];
};

// Builds the descriptor (NT family only). advapi32 is loaded for it from the
// system folder and released again; it is no import of the launcher, which
// also runs where it has no security functions. False when any step fails.
bool BuildRootSecurity(RootSecurity& security);

// Creates the root folder: on the NT family with BuildRootSecurity's
// descriptor, on the 9x family with none. False when the descriptor cannot
// be built or the folder cannot be created, an existing one included (the
// root must be one this launcher made).
bool CreateTempRootFolder(const char* rootPath);
