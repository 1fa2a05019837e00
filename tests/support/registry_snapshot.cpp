#include "tests/support/registry_snapshot.h"

#include <vector>

namespace test_support {

namespace {

// Names as the platform stores them may be up to 16383 characters.
constexpr DWORD kLongestName = 16384;

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

void ReadKey(HKEY key, const std::string& prefix, RegTree* tree) {
  RegKeyValues& values = (*tree)[prefix];
  std::vector<char> name(kLongestName);
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = kLongestName;
    DWORD type = 0;
    DWORD size = 0;
    if (RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
      break;
    std::vector<BYTE> data(size + 2);
    DWORD dataSize = size + 2;
    nameLength = kLongestName;
    if (RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize) !=
        ERROR_SUCCESS)
      break;
    values[std::string(name.data(), nameLength)] =
        RegValue{type, std::string(reinterpret_cast<char*>(data.data()), dataSize)};
  }
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = kLongestName;
    if (RegEnumKeyExA(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    std::string child(name.data(), nameLength);
    HKEY sub;
    if (RegOpenKeyExA(key, child.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) {
      (*tree)[prefix.empty() ? child : prefix + "\\" + child];  // present, unreadable
      continue;
    }
    ReadKey(sub, prefix.empty() ? child : prefix + "\\" + child, tree);
    RegCloseKey(sub);
  }
}

// Opens (creating) root\path one component at a time.
HKEY CreateStepwise(HKEY root, const std::string& path) {
  HKEY current = nullptr;
  if (RegOpenKeyExA(root, nullptr, 0, KEY_ALL_ACCESS, &current) != ERROR_SUCCESS) return nullptr;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    HKEY next = nullptr;
    LONG rc = RegCreateKeyExA(current, part.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &next,
                              nullptr);
    RegCloseKey(current);
    if (rc != ERROR_SUCCESS) return nullptr;
    current = next;
    start = end + 1;
  }
  return current;
}

}  // namespace

void PrintTo(const RegValue& value, std::ostream* out) {
  *out << "{type " << value.type << ", " << value.data.size() << " bytes:";
  const char* hex = "0123456789abcdef";
  for (size_t i = 0; i < value.data.size() && i < 48; ++i) {
    unsigned char c = static_cast<unsigned char>(value.data[i]);
    *out << ' ' << hex[c >> 4] << hex[c & 15];
  }
  if (value.data.size() > 48) *out << " ...";
  *out << "}";
}

bool ReadRegTree(HKEY root, const std::string& path, RegTree* tree) {
  tree->clear();
  HKEY key;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ReadKey(key, "", tree);
  RegCloseKey(key);
  return true;
}

void ReadRegTree(HKEY key, RegTree* tree) {
  tree->clear();
  ReadKey(key, "", tree);
}

bool WriteRegTree(HKEY root, const std::string& path, const RegTree& tree) {
  for (const auto& [keyPath, values] : tree) {
    std::string full = keyPath.empty() ? path : path + "\\" + keyPath;
    HKEY key = CreateStepwise(root, full);
    if (key == nullptr) return false;
    for (const auto& [name, value] : values) {
      std::wstring wideName = Wide(name);
      LONG rc;
      if (IsString(value.type)) {
        std::wstring data = Wide(value.data);
        const DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        // RegSetValueEx adds a terminator the count leaves out when the
        // character after the data is 0 (Windows NT does the same): a
        // nonzero one after the end keeps an unterminated string as given.
        data.push_back(L'?');
        rc = RegSetValueExW(key, wideName.c_str(), 0, value.type,
                            reinterpret_cast<const BYTE*>(data.data()), size);
      } else {
        rc = RegSetValueExW(key, wideName.c_str(), 0, value.type,
                            reinterpret_cast<const BYTE*>(value.data.data()),
                            static_cast<DWORD>(value.data.size()));
      }
      if (rc != ERROR_SUCCESS) {
        RegCloseKey(key);
        return false;
      }
    }
    RegCloseKey(key);
  }
  return true;
}

RegValue RegText(const std::string& text, DWORD type) {
  return RegValue{type, text + std::string(1, '\0')};
}

RegValue RegDword(DWORD value) {
  return RegValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), sizeof value)};
}

RegValue RegBytes(const std::string& bytes, DWORD type) { return RegValue{type, bytes}; }

size_t CountValues(const RegTree& tree) {
  size_t n = 0;
  for (const auto& entry : tree) n += entry.second.size();
  return n;
}

std::set<std::string> KeysOf(const RegTree& tree) {
  std::set<std::string> keys;
  for (const auto& entry : tree) keys.insert(entry.first);
  return keys;
}

}  // namespace test_support
