#include "tests/support/wide_tree.h"

#include <stdio.h>

namespace test_support {

std::wstring Wide(const std::string& text) {
  WCHAR wide[MAX_PATH];
  return MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, MAX_PATH) ? wide : L"";
}

std::string Narrow(const std::wstring& text) {
  char narrow[4 * MAX_PATH];
  return WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow, sizeof narrow, nullptr,
                             nullptr)
             ? narrow
             : "?";
}

namespace {

std::string BytesOf(const std::wstring& path) {
  HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<unreadable>";
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

void SeeTree(const std::wstring& folder, const std::wstring& relative, TreeSeen& seen) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Long(folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring below = relative.empty() ? name : relative + L"\\" + name;
    const std::wstring path = folder + L"\\" + name;
    EntrySeen& entry = seen[below];
    entry.attributes = found.dwFileAttributes;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      SeeTree(path, below, seen);
    } else {
      entry.bytes = BytesOf(path);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

TreeSeen TreeOf(const std::wstring& folder) {
  TreeSeen seen;
  SeeTree(folder, L"", seen);
  return seen;
}

std::string Describe(const TreeSeen& tree) {
  std::string text;
  for (const auto& [name, entry] : tree) {
    char attributes[16];
    snprintf(attributes, sizeof attributes, " 0x%lx", entry.attributes);
    text += "  " + Narrow(name) + attributes + " \"" + entry.bytes + "\"\n";
  }
  return text.empty() ? "  (nothing)\n" : text;
}

// The test's own removal of what it planted, by \\?\ paths so that odd names
// go as themselves; the links are gone before it runs.
void RemoveWideTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Long(folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = Long(folder + L"\\" + name);
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveWideTree(folder + L"\\" + name);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  SetFileAttributesW(Long(folder).c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(Long(folder).c_str());
}

}  // namespace test_support
