#pragma once
// Registry state for one test: the keys named are wiped when the fixture is
// made and again when it ends, so a case sees exactly what it sets up.
#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace test_support {

struct RegistryPlace {
  HKEY root;
  std::string path;
};

class RegistryFixture {
 public:
  RegistryFixture(std::initializer_list<RegistryPlace> keys);
  ~RegistryFixture();
  RegistryFixture(const RegistryFixture&) = delete;
  RegistryFixture& operator=(const RegistryFixture&) = delete;

  void Wipe();

 private:
  std::vector<RegistryPlace> keys_;
};

// Small direct helpers; each opens and closes its own key.
bool RegCreatePath(HKEY root, const std::string& path);
bool RegKeyExists(HKEY root, const std::string& path);
bool RegSetString(HKEY root, const std::string& path, const char* name, const std::string& value,
                  DWORD type = REG_SZ);
bool RegSetDword(HKEY root, const std::string& path, const char* name, DWORD value);
bool RegSetBinary(HKEY root, const std::string& path, const char* name, const void* data,
                  DWORD size, DWORD type);
// Reads a value's type and raw bytes; false when it does not exist.
bool RegReadValue(HKEY root, const std::string& path, const char* name, DWORD* type,
                  std::string* data);
// Reads a REG_SZ value as text without its terminator ("" when missing).
std::string RegReadString(HKEY root, const std::string& path, const char* name);
bool RegValueExists(HKEY root, const std::string& path, const char* name);
void RegDeleteTreeAll(HKEY root, const std::string& path);

}  // namespace test_support
