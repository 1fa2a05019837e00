#include "extension/migration/uninstall.h"

#include <stdlib.h>
#include <string.h>

#include "common/bounded_text.h"
#include "extension/registry/registry_key.h"

namespace {

constexpr REGSAM kQueryAndSetAccess = KEY_QUERY_VALUE | KEY_SET_VALUE;
// Room for " -c" and the terminator beyond the old command and the argument.
constexpr size_t kCommandMargin = 32;

// Reads the command into value[kUninstallCommandBufferSize] and makes sure it
// is terminated, counting the terminator in *size. False leaves the command
// alone: not readable, not REG_SZ, empty, or a full buffer without a
// terminator (there is no room to add one, and the command may go on).
bool ReadUninstallCommand(HKEY key, char* value, DWORD* size) {
  DWORD type = 0;
  *size = kUninstallCommandBufferSize;
  if (RegQueryValueExA(key, kUninstallCommandValue, nullptr, &type, reinterpret_cast<BYTE*>(value),
                       size) != ERROR_SUCCESS)
    return false;
  if (type != REG_SZ || *size == 0) return false;
  if (value[*size - 1] != '\0') {
    if (*size >= kUninstallCommandBufferSize) return false;
    value[(*size)++] = '\0';
  }
  return true;
}

void LowerAsciiLetters(char* text, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
}

int RewriteUninstallCommand(HKEY key, const char* value, DWORD size,
                            const char* extensionArgument) {
  size_t textSize = strlen(extensionArgument) + size + kCommandMargin;
  char* text = static_cast<char*>(malloc(textSize));
  if (text == nullptr) return 0;
  memcpy(text, value, size);
  LowerAsciiLetters(text, size);

  int rewritten = 0;
  // Only an InstallShield uninstall command, and only once: after the first
  // rewrite the command names the extension itself.
  if (strstr(text, "isuninst.exe") != nullptr && strstr(text, "vluninst.dll") == nullptr &&
      BoundedFormat(text, textSize, "%s -c%s", value, extensionArgument)) {
    DWORD length = static_cast<DWORD>(strlen(text)) + 1;
    rewritten = RegSetValueExA(key, kUninstallCommandValue, 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(text), length) == ERROR_SUCCESS;
  }
  free(text);
  return rewritten;
}

}  // namespace

void DeleteOldUninstallEntry() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kOldUninstallKey); }

int ChainUninstallExtension(const char* extensionArgument) {
  RegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kUninstallKey, kQueryAndSetAccess) != ERROR_SUCCESS) return 0;
  char* value = static_cast<char*>(malloc(kUninstallCommandBufferSize));
  if (value == nullptr) return 0;

  int rewritten = 0;
  DWORD size = 0;
  if (ReadUninstallCommand(key.Get(), value, &size))
    rewritten = RewriteUninstallCommand(key.Get(), value, size, extensionArgument);
  free(value);
  return rewritten;
}
