#include "tests/support/host_link.h"

#include <windows.h>

namespace test_support {

namespace {

// The host path of a Windows path (whose last part need not exist), or "".
std::string HostPath(const std::string& path) {
  using GetUnixFileName = char*(CDECL*)(const WCHAR*);
  auto get = reinterpret_cast<GetUnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (get == nullptr) return std::string();
  WCHAR wide[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) == 0) return std::string();
  char* unix = get(wide);
  if (unix == nullptr) return std::string();
  std::string result = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Starts a host program; Wine does not report its end, so the caller waits
// for what it does.
bool StartHostProgram(const std::string& commandLine) {
  STARTUPINFOA startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool WaitUntil(bool (*done)(const std::string&), const std::string& path) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
    if (done(path)) return true;
  }
  return false;
}

// Whether nothing has this name any more.
bool Gone(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  return false;
}

}  // namespace

bool MakeHostLink(const std::string& linkPath, const std::string& targetPath) {
  std::string link = HostPath(linkPath), target = HostPath(targetPath);
  if (link.empty() || target.empty()) return false;
  if (!StartHostProgram("/bin/ln -s \"" + target + "\" \"" + link + "\"")) return false;
  return WaitUntil([](const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }, linkPath);
}

bool MakeHostFile(const std::string& path, const std::string& word) {
  // The folder's host path and the name as it is spelt: Wine would look the
  // whole up without letter case, and find another file of the same name.
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return false;
  const std::string folder = HostPath(path.substr(0, slash));
  if (folder.empty()) return false;
  const std::string file = folder + "/" + path.substr(slash + 1);
  const std::string written = file + ".written";
  // Written under another name and renamed, so that the file is whole once
  // Wine sees it.
  if (!StartHostProgram("/bin/sh -c \"printf " + word + " > '" + written + "' && mv '" + written +
                        "' '" + file + "'\"")) {
    return false;
  }
  // Seen once the folder lists the name spelt as given.
  return WaitUntil([](const std::string& seen) {
    const size_t at = seen.rfind('\\');
    const std::string name = seen.substr(at + 1);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((seen.substr(0, at) + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool listed = false;
    do {
      if (name == found.cFileName) listed = true;
    } while (!listed && FindNextFileA(search, &found));
    FindClose(search);
    return listed;
  }, path);
}

bool RemoveHostLink(const std::string& linkPath) {
  std::string link = HostPath(linkPath);
  if (link.empty()) return false;
  if (!StartHostProgram("/bin/rm -f \"" + link + "\"")) return false;
  return WaitUntil(Gone, linkPath);
}

HostLink::HostLink(const std::string& linkPath, const std::string& targetPath)
    : path_(linkPath), made_(MakeHostLink(linkPath, targetPath)) {}

HostLink::~HostLink() {
  if (made_) RemoveHostLink(path_);
}

}  // namespace test_support
