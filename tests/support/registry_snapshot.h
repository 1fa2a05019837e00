#pragma once
// A whole registry subtree as plain data, to build fixtures from and to
// compare outcomes with: every key by its path below the top ("" is the top
// key itself, "A\\B" two levels down) with its values' types and raw bytes.
#include <windows.h>

#include <map>
#include <ostream>
#include <set>
#include <string>

namespace test_support {

struct RegValue {
  DWORD type;
  std::string data;
  bool operator==(const RegValue& other) const {
    return type == other.type && data == other.data;
  }
};
void PrintTo(const RegValue& value, std::ostream* out);

using RegKeyValues = std::map<std::string, RegValue>;
using RegTree = std::map<std::string, RegKeyValues>;

// Reads the subtree at root\path; false when the top key cannot be opened.
// Keys are opened one level at a time, so trees of any depth can be read.
bool ReadRegTree(HKEY root, const std::string& path, RegTree* tree);
// Same, on an open key.
void ReadRegTree(HKEY key, RegTree* tree);

// Creates every key of tree under root\path (one level at a time) and writes
// its values with the wide-character API, so that the bytes are stored as
// given whatever the Windows family the program runs as.
bool WriteRegTree(HKEY root, const std::string& path, const RegTree& tree);

// Text helpers for table rows.
RegValue RegText(const std::string& text, DWORD type = REG_SZ);  // with terminator
RegValue RegDword(DWORD value);
RegValue RegBytes(const std::string& bytes, DWORD type = REG_BINARY);

size_t CountValues(const RegTree& tree);
// The paths of the tree's keys.
std::set<std::string> KeysOf(const RegTree& tree);

}  // namespace test_support
