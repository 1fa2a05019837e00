#include "launcher/setup/setup_result.h"

#include "common/bounded_text.h"

namespace {

constexpr char kRunning[] = "running";
constexpr char kNewer[] = "newer ";
// More than either line can hold with the longest version a key may have.
constexpr DWORD kReadSize = 512;

bool SameText(const char* text, size_t length, const char* word) {
  const size_t wordLength = static_cast<size_t>(lstrlenA(word));
  if (length != wordLength) return false;
  for (size_t i = 0; i < length; ++i)
    if (text[i] != word[i]) return false;
  return true;
}

bool StartsWith(const char* text, size_t length, const char* prefix) {
  const size_t prefixLength = static_cast<size_t>(lstrlenA(prefix));
  return length >= prefixLength && SameText(text, prefixLength, prefix);
}

bool Printable(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F) return false;
  return true;
}

}  // namespace

SetupStopReason ParseSetupResult(const char* text, size_t length) {
  SetupStopReason reason;
  size_t line = 0;
  while (line < length && text[line] != '\r' && text[line] != '\n') ++line;
  if (SameText(text, line, kRunning)) {
    reason.stop = SetupStop::kApplicationRunning;
  } else if (StartsWith(text, line, kNewer)) {
    const char* version = text + sizeof kNewer - 1;
    const size_t versionLength = line - (sizeof kNewer - 1);
    if (versionLength == 0 || !Printable(version, versionLength)) return reason;
    reason.stop = SetupStop::kNewerVersion;
    const size_t kept = versionLength < kStopVersionSize ? versionLength : kStopVersionSize - 1;
    for (size_t i = 0; i < kept; ++i) reason.version[i] = version[i];
    reason.version[kept] = '\0';
  }
  return reason;
}

SetupResultFile::~SetupResultFile() { Remove(); }

bool SetupResultFile::CreateAt(const char* path) {
  Remove();
  if (!BoundedCopy(path_, path)) {
    path_[0] = '\0';
    return false;
  }
  // Made new: a file of that name from anyone else is never taken for the
  // setup's answer.
  HANDLE file = CreateFileA(path_, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE || !SetEnvironmentVariableA(kResultVariable, path_)) {
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      DeleteFileA(path_);
    }
    path_[0] = '\0';
    return false;
  }
  CloseHandle(file);
  return true;
}

bool SetupResultFile::CreateInTempFolder() {
  Remove();
  char folder[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  char path[MAX_PATH];
  // GetTempFileName makes the file itself, under a name nobody has.
  if (length == 0 || length >= sizeof folder || GetTempFileNameA(folder, "mvr", 0, path) == 0)
    return false;
  if (!BoundedCopy(path_, path) || !SetEnvironmentVariableA(kResultVariable, path_)) {
    DeleteFileA(path);
    path_[0] = '\0';
    return false;
  }
  return true;
}

SetupStopReason SetupResultFile::Read() const {
  if (path_[0] == '\0') return SetupStopReason();
  HANDLE file = CreateFileA(path_, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SetupStopReason();
  char text[kReadSize];
  DWORD read = 0;
  const bool ok = ReadFile(file, text, sizeof text, &read, nullptr) != FALSE;
  CloseHandle(file);
  return ok ? ParseSetupResult(text, read) : SetupStopReason();
}

void SetupResultFile::Remove() {
  if (path_[0] == '\0') return;
  DeleteFileA(path_);
  SetEnvironmentVariableA(kResultVariable, nullptr);
  path_[0] = '\0';
}
