#include "tests/support/process_tools.h"

#include <tlhelp32.h>

#include <vector>

namespace test_support {

std::string BuildPath(const std::string& relative) {
  std::string path = std::string("Z:") + MIRVO_BUILD_DIR + "/" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string ModuleFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\'));
}

ChildProcess::~ChildProcess() {
  if (process_ != nullptr) {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }
}

bool ChildProcess::Start(const std::string& commandLine, const char* currentFolder) {
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, currentFolder,
                      &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  id_ = pi.dwProcessId;
  threadId_ = pi.dwThreadId;
  return true;
}

bool ChildProcess::Wait(DWORD timeoutMs, DWORD* exitCode) {
  if (process_ == nullptr) return false;
  if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
  if (exitCode != nullptr) GetExitCodeProcess(process_, exitCode);
  return true;
}

bool RunProcess(const std::string& commandLine, DWORD timeoutMs, DWORD* exitCode,
                const char* currentFolder) {
  ChildProcess child;
  if (!child.Start(commandLine, currentFolder)) return false;
  return child.Wait(timeoutMs, exitCode);
}

std::string GetEnv(const char* name) {
  char value[4096] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  if (n == 0 || n >= sizeof value) return {};
  return value;
}

namespace {

// The full path of the process's image; empty when it cannot be read.
std::string ImagePath(HANDLE process) {
  char path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameA(process, 0, path, &size) || size == 0 || size >= MAX_PATH)
    return {};
  return std::string(path, size);
}

// Every other process's id, from a snapshot (the ids only: each is opened
// and checked afterwards).
std::vector<DWORD> OtherProcessIds() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ProcessID != GetCurrentProcessId() && entry.th32ProcessID != 0)
      ids.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

bool IsBelow(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() + 1 && path[folder.size()] == '\\' &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(),
                        static_cast<int>(folder.size()), folder.c_str(),
                        static_cast<int>(folder.size())) == CSTR_EQUAL;
}

// Acts on each process running from folder through the handle its image
// was read by.
template <typename Act>
void ForEachProcessRunningFrom(const std::string& folder, DWORD access, Act act) {
  for (DWORD id : OtherProcessIds()) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | access, FALSE, id);
    if (process == nullptr) continue;
    const std::string image = ImagePath(process);
    if (IsBelow(image, folder)) act(process, image);
    CloseHandle(process);
  }
}

}  // namespace

HANDLE OpenProcessRunning(DWORD processId, const char* program, DWORD access) {
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | access, FALSE, processId);
  if (process == nullptr) return nullptr;
  const std::string image = ImagePath(process);
  const size_t slash = image.find_last_of('\\');
  const std::string file = slash == std::string::npos ? image : image.substr(slash + 1);
  if (lstrcmpiA(file.c_str(), program) != 0 || WaitForSingleObject(process, 0) != WAIT_TIMEOUT) {
    CloseHandle(process);
    return nullptr;
  }
  return process;
}

std::vector<std::string> ProcessesRunningFrom(const std::string& folder) {
  std::vector<std::string> images;
  ForEachProcessRunningFrom(folder, 0, [&](HANDLE, const std::string& image) {
    images.push_back(image);
  });
  return images;
}

std::vector<std::string> EndProcessesRunningFrom(const std::string& folder, DWORD timeoutMs) {
  std::vector<std::string> ended;
  ForEachProcessRunningFrom(folder, PROCESS_TERMINATE | SYNCHRONIZE,
                            [&](HANDLE process, const std::string& image) {
                              if (!TerminateProcess(process, 1)) return;
                              WaitForSingleObject(process, timeoutMs);
                              ended.push_back(image);
                            });
  return ended;
}

}  // namespace test_support
