#include "extension/registry/registry_key.h"

namespace {
// KEY_READ | KEY_WRITE: the delete walk enumerates and deletes below each key.
constexpr REGSAM kDeleteWalkAccess = 0x2001F;
// Longest key name the platform allows (255) plus the terminator.
constexpr DWORD kDeleteNameLength = 256;
}  // namespace

void RegistryKey::Hold(HKEY key) {
  Close();
  key_ = key;
}

LONG RegistryKey::Open(HKEY parent, const char* name, REGSAM access) {
  if (parent == nullptr) return ERROR_INVALID_HANDLE;
  HKEY opened = nullptr;
  LONG result = RegOpenKeyExA(parent, name, 0, access, &opened);
  if (result != ERROR_SUCCESS) return result;
  Hold(opened);
  return ERROR_SUCCESS;
}

LONG RegistryKey::Create(HKEY parent, const char* name, REGSAM access) {
  if (parent == nullptr) return ERROR_INVALID_HANDLE;
  HKEY created = nullptr;
  LONG result = RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                nullptr, &created, nullptr);
  if (result != ERROR_SUCCESS) return result;
  Hold(created);
  return ERROR_SUCCESS;
}

LONG RegistryKey::Close() {
  if (key_ == nullptr) return ERROR_SUCCESS;
  LONG result = RegCloseKey(key_);
  key_ = nullptr;
  return result;
}

LONG RegistryKey::DeleteSubtree(const char* name) {
  RegistryKey child;
  LONG result = child.Open(key_, name, kDeleteWalkAccess);
  if (result != ERROR_SUCCESS) return result;

  // Always index 0: each pass deletes what it found, so the next subkey moves
  // up to the front. The name buffer is this level's own, on its stack.
  for (;;) {
    char found[kDeleteNameLength];
    DWORD length = kDeleteNameLength;
    FILETIME written;
    if (RegEnumKeyExA(child.Get(), 0, found, &length, nullptr, nullptr, nullptr, &written) !=
        ERROR_SUCCESS)
      break;  // normally the end of the list; the key's own delete tells the rest
    result = child.DeleteSubtree(found);
    if (result != ERROR_SUCCESS) return result;  // child closes on the way out
  }
  child.Close();
  return RegDeleteKeyA(key_, name);
}

void RegistryKey::Attach(HKEY key) { Hold(key); }

HKEY RegistryKey::Detach() {
  HKEY key = key_;
  key_ = nullptr;
  return key;
}
