#include "extension/migration/machine_purge.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "extension/registry/registry_key.h"
#include "extension/registry/registry_tree.h"

namespace {
constexpr REGSAM kPurgeAccess = 0x2001F;  // KEY_READ | KEY_WRITE
constexpr char kCurrentVersionKey[] = "1.4";
}  // namespace

bool IsOldVersionKeyName(const char* name) {
  // The first two characters compared without regard to case are "1.";
  // digits and the dot have no case, so a plain comparison says the same.
  if (name[0] != kCurrentVersionKey[0] || name[1] != kCurrentVersionKey[1]) return false;
  return strcmp(name, kCurrentVersionKey) != 0;
}

void PurgeMachineVersionKeys() {
  DeleteRegistryTree(HKEY_LOCAL_MACHINE, kOldMachineSettingsKey);

  RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kMachineSettingsKey, kPurgeAccess) != ERROR_SUCCESS) return;
  DWORD subkeys = 0;
  if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
      subkeys == 0)
    return;

  // Every name is read before anything is deleted: deleting while
  // enumerating would shift the indexes under the walk.
  typedef char NameSlot[kRegistryNameLength];
  NameSlot* names = static_cast<NameSlot*>(malloc(subkeys * sizeof(NameSlot)));
  if (names == nullptr) return;
  DWORD count = 0;
  while (count < subkeys &&
         RegEnumKeyA(key.Get(), count, names[count], kRegistryNameLength) == ERROR_SUCCESS)
    ++count;

  for (DWORD i = 0; i < count; ++i)
    if (IsOldVersionKeyName(names[i])) RegDeleteKeyA(key.Get(), names[i]);
  free(names);
}
