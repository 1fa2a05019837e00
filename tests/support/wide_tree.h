#pragma once
// A folder tree seen and removed through \\?\ wide paths, so that a name the
// Win32 path rules would rewrite (a trailing dot or blank, "...") or one
// deeper than MAX_PATH is met as itself: for trees planted as anybody could
// plant them, and compared byte for byte afterwards.
#include <windows.h>

#include <map>
#include <string>

namespace test_support {

std::wstring Wide(const std::string& text);
// UTF-8, for messages.
std::string Narrow(const std::wstring& text);
// A whole path as the platform takes it, every part as it is spelt.
inline std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

// What a tree holds: each entry below it by its relative name, with its
// attributes and, for a file, its bytes. A link is listed, never entered.
struct EntrySeen {
  DWORD attributes;
  std::string bytes;
  bool operator==(const EntrySeen& other) const {
    return attributes == other.attributes && bytes == other.bytes;
  }
};
using TreeSeen = std::map<std::wstring, EntrySeen>;

TreeSeen TreeOf(const std::wstring& folder);
// One line per entry, for a failure's message.
std::string Describe(const TreeSeen& tree);

// Removes the folder and everything below it, read-only entries included.
// Links must be gone first (a host link would be followed).
void RemoveWideTree(const std::wstring& folder);

}  // namespace test_support
