#include "tests/support/temp_folder.h"

#include "tests/support/host_link.h"

namespace test_support {

namespace {

void CollectBelow(const std::string& folder, const std::string& prefix,
                  std::set<std::string>& out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    out.insert(prefix + name);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      CollectBelow(folder + "\\" + name, prefix + name + "\\", out);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace

TempFolder::TempFolder(const char* base) {
  char root[MAX_PATH] = {};
  if (base != nullptr) {
    lstrcpynA(root, base, MAX_PATH);
  } else {
    GetTempPathA(MAX_PATH, root);
  }
  std::string prefix = root;
  if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
  static LONG counter = 0;
  for (;;) {
    char name[64];
    wsprintfA(name, "mt%lu_%ld", GetCurrentProcessId(), InterlockedIncrement(&counter));
    path_ = prefix + name;
    if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

TempFolder::~TempFolder() { RemoveFolderTree(path_); }

namespace {

// Removes a link itself. Windows removes a junction or a folder link with
// RemoveDirectoryA; Wine's follows a host link to the folder behind it, so
// there the host removes it.
void RemoveLink(const std::string& path) {
  if (RemoveHostLink(path)) return;
  if (!RemoveDirectoryA(path.c_str())) DeleteFileA(path.c_str());
}

void RemoveEntries(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    std::string child = path + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      RemoveLink(child);
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveEntries(child);
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      RemoveDirectoryA(child.c_str());
    } else {
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(child.c_str());
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

}  // namespace

bool RemoveFolderTree(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveLink(path);
  } else if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A file where the folder should be (a case that failed before its own
    // clean-up): it goes too, or every later case would start from it.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  } else {
    RemoveEntries(path);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
  }
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == bytes.size();
}

bool ReadFileBytes(const std::string& path, std::string* bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(f, nullptr);
  bytes->assign(size, '\0');
  DWORD read = 0;
  BOOL ok = size == 0 || ReadFile(f, &(*bytes)[0], size, &read, nullptr);
  CloseHandle(f);
  return ok && read == size;
}

std::set<std::string> TreeBelow(const std::string& folder) {
  std::set<std::string> out;
  CollectBelow(folder, "", out);
  return out;
}

std::vector<std::string> StagingBeside(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + ".~mirvo*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

}  // namespace test_support
