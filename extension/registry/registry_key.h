#pragma once
// Owner of at most one open registry key. It closes what it holds when it
// ends, so an early return from the middle of a walk leaks nothing. A key the
// owner must not close (a caller's root key) is attached and detached again.
#include <windows.h>

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() { Close(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  HKEY Get() const { return key_; }

  // Opens name under parent; on failure the held key stays as it was.
  LONG Open(HKEY parent, const char* name, REGSAM access);
  // Creates or opens name under parent (non-volatile, default security).
  LONG Create(HKEY parent, const char* name, REGSAM access);
  // 0 when nothing is held, else the result of closing the held key.
  LONG Close();
  // Deletes the subkey name of the held key with everything below it, leaf
  // first, because RegDeleteKeyA on the NT family refuses a key with subkeys.
  LONG DeleteSubtree(const char* name);

  // Holds a key that this owner must never close; Detach before it ends.
  void Attach(HKEY key);
  HKEY Detach();

 private:
  void Hold(HKEY key);

  HKEY key_ = nullptr;
};
