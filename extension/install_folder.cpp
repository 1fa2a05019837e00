#include "extension/install_folder.h"

#include <string.h>

bool CopyInstallFolder(const char* folder, char (&out)[kFolderBufferSize]) {
  out[0] = '\0';
  size_t length = strlen(folder);
  bool needsBackslash = length == 0 || folder[length - 1] != '\\';
  size_t total = length + (needsBackslash ? 1 : 0);
  if (total >= kFolderBufferSize) return false;
  memcpy(out, folder, length);
  if (needsBackslash) out[length++] = '\\';
  out[length] = '\0';
  return true;
}
