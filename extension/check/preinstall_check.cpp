#include "extension/unattended_setup.h"
#include "extension/check/preinstall_check.h"

#include <string.h>

#include "common/bounded_text.h"
#include "extension/registry/registry_key.h"
#include "extension/setup_extension.h"
#include "extension/setup_result.h"

namespace {

constexpr int kGoOn = 0;
constexpr int kStopSetup = 1;

constexpr const char kRunningQuestion[] =
    "Velandrisca is running. It is recommended to exit it before installing.\r\n"
    "Continue anyway?";
constexpr const char kUpgradeQuestion[] =
    "Setup detected previous installation of Velandrisca %s in the folder \"%s\" and will "
    "continue current installation into this folder.\r\n\r\nContinue installation?";
constexpr const char kUpgradeNotice[] =
    "Setup detected previous installation of Velandrisca %s in the folder \"%s\" and will "
    "continue current installation into this folder.\r\n\r\n";

// Sized for the longest name and folder the two buffers can hold, so the box
// always shows both whole: the two "%s" are replaced by at most
// (kVersionNameSize - 1) and (kFolderBufferSize - 1) characters.
constexpr size_t kMessageTextSize =
    sizeof kUpgradeQuestion - 4 + (kVersionNameSize - 1) + (kFolderBufferSize - 1);
static_assert(sizeof kUpgradeNotice <= sizeof kUpgradeQuestion, "the question is the longer text");

constexpr const char kOldVersionName[] = "1.10.000";
constexpr const char kOldVersionShown[] = "1.1";
constexpr const char kPathValue[] = "Path";

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One number as the C library's strtoul reads it: white space, one sign,
// decimal digits saturating at 2^32 - 1, and a '-' negating modulo 2^32.
// Null when no digit was read; otherwise the character after the number.
const char* ReadNumber(const char* text, DWORD* number) {
  while (IsSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  if (*text < '0' || *text > '9') return nullptr;
  DWORD value = 0;
  bool saturated = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    DWORD digit = static_cast<DWORD>(*text - '0');
    if (saturated || value > (0xFFFFFFFFu - digit) / 10) {
      saturated = true;
    } else {
      value = value * 10 + digit;
    }
  }
  if (saturated) value = 0xFFFFFFFFu;
  *number = negative ? 0u - value : value;
  return text;
}

bool ApplicationIsRunning() { return FindWindowA(kApplicationWindowClass, nullptr) != nullptr; }

// A box that cannot be shown returns 0, which is neither Yes nor OK: the
// setup stops.
bool UserContinuesDespiteRunningApplication(HWND window) {
  if (!ApplicationIsRunning()) return true;
  if (AskOrAnswer(window, kRunningQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO) ==
      IDYES)
    return true;
  ReportApplicationRunning();
  return false;
}

void HandBackInstallation(DWORD version, const char (&folder)[kFolderBufferSize], int* value,
                          char* text) {
  *value = static_cast<int>(version);
  memcpy(text, folder, strlen(folder) + 1);
}

// A later 1.x than this setup asks whether to go on; an earlier one (or this
// one) only informs.
bool UserAcceptsInstallationFolder(HWND window, DWORD version, const char* versionName,
                                   const char* folder) {
  bool newer = version > kVersion14;
  char message[kMessageTextSize];
  BoundedFormat(message, sizeof message, newer ? kUpgradeQuestion : kUpgradeNotice, versionName,
                folder);
  if (newer) {
    if (AskOrAnswer(window, message, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO) == IDYES)
      return true;
    ReportNewerVersion(versionName);
    return false;
  }
  return AskOrAnswer(window, message, MB_OK | MB_ICONINFORMATION, IDOK) == IDOK;
}

// The "Path" value, as a REG_SZ that fits the folder buffer with its
// terminator. A value of exactly 260 bytes without a terminator is refused
// like a longer one: the buffer would hold no terminated folder.
bool ReadApplicationFolder(char (&folder)[kFolderBufferSize]) {
  RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kApplicationPathKey, KEY_QUERY_VALUE) != ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0;
  DWORD size = sizeof folder;
  LONG rc = RegQueryValueExA(key.Get(), kPathValue, nullptr, &type, reinterpret_cast<BYTE*>(folder),
                             &size);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  return memchr(folder, '\0', sizeof folder) != nullptr;
}

}  // namespace

DWORD ParseVersionKey(const char* name) {
  if (name == nullptr) return 0;
  DWORD major = 0;
  const char* rest = ReadNumber(name, &major);
  if (rest == nullptr || *rest != '.') return 0;
  DWORD minor = 0;
  rest = ReadNumber(rest + 1, &minor);
  if (rest == nullptr || (*rest != '.' && *rest != '\0')) return 0;
  return ((major & 0xFFFFu) << 16) | (minor & 0xFFFFu);
}

DWORD FindVersionKey(const char* keyPath, char (&versionName)[kVersionNameSize]) {
  RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_ENUMERATE_SUB_KEYS) != ERROR_SUCCESS) return 0;
  char name[kVersionNameSize];
  for (DWORD index = 0;; ++index) {
    DWORD size = sizeof name;
    if (RegEnumKeyExA(key.Get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      return 0;
    // The 1.1 release named its key "1.10.000", which would read as 1.10.
    if (strcmp(name, kOldVersionName) == 0) {
      BoundedCopy(versionName, kOldVersionShown);
      return kVersion11;
    }
    DWORD version = ParseVersionKey(name);
    if ((version >> 16) == 1) {
      BoundedCopy(versionName, name);
      return version;
    }
  }
}

DWORD FindPreviousInstallation(char (&folder)[kFolderBufferSize],
                               char (&versionName)[kVersionNameSize]) {
  DWORD version = FindVersionKey(kProductKey, versionName);
  if (version == 0) version = FindVersionKey(kProductKey11, versionName);
  // A version without its folder counts as no installation; whatever a failed
  // or mistyped read left in the buffer is no folder to hand back.
  if (version == 0 || !ReadApplicationFolder(folder)) {
    memset(folder, 0, sizeof folder);
    return 0;
  }
  return version;
}

int __stdcall CheckVelandriscaBeforeInstall(HWND window, int* value, char* text) {
  // The running application may hold files the setup replaces.
  if (!UserContinuesDespiteRunningApplication(window)) return kStopSetup;
  // Clean buffers for the search.
  char folder[kFolderBufferSize] = {};
  char versionName[kVersionNameSize] = {};
  // The earlier installation, if any.
  DWORD version = FindPreviousInstallation(folder, versionName);
  // The host learns of it whatever the user answers next.
  HandBackInstallation(version, folder, value, text);
  // A first installation needs no message.
  if (version == 0) return kGoOn;
  // The installation folder: tell where the setup installs, and let the user stop it.
  return UserAcceptsInstallationFolder(window, version, versionName, folder) ? kGoOn : kStopSetup;
}
