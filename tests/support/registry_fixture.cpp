#include "tests/support/registry_fixture.h"

#include <shlwapi.h>

namespace test_support {

RegistryFixture::RegistryFixture(std::initializer_list<RegistryPlace> keys) : keys_(keys) {
  Wipe();
}

RegistryFixture::~RegistryFixture() { Wipe(); }

void RegistryFixture::Wipe() {
  for (const auto& k : keys_) RegDeleteTreeAll(k.root, k.path);
}

void RegDeleteTreeAll(HKEY root, const std::string& path) { SHDeleteKeyA(root, path.c_str()); }

bool RegCreatePath(HKEY root, const std::string& path) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool RegKeyExists(HKEY root, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool RegSetBinary(HKEY root, const std::string& path, const char* name, const void* data,
                  DWORD size, DWORD type) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

bool RegSetString(HKEY root, const std::string& path, const char* name, const std::string& value,
                  DWORD type) {
  return RegSetBinary(root, path, name, value.c_str(), static_cast<DWORD>(value.size() + 1), type);
}

bool RegSetDword(HKEY root, const std::string& path, const char* name, DWORD value) {
  return RegSetBinary(root, path, name, &value, sizeof value, REG_DWORD);
}

bool RegReadValue(HKEY root, const std::string& path, const char* name, DWORD* type,
                  std::string* data) {
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  LONG rc = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    data->assign(size, '\0');
    rc = RegQueryValueExA(key, name, nullptr, type,
                          size ? reinterpret_cast<BYTE*>(&(*data)[0]) : nullptr, &size);
    data->resize(size);
  }
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

std::string RegReadString(HKEY root, const std::string& path, const char* name) {
  DWORD type = 0;
  std::string data;
  if (!RegReadValue(root, path, name, &type, &data)) return {};
  while (!data.empty() && data.back() == '\0') data.pop_back();
  return data;
}

bool RegValueExists(HKEY root, const std::string& path, const char* name) {
  DWORD type = 0;
  std::string data;
  return RegReadValue(root, path, name, &type, &data);
}

}  // namespace test_support
