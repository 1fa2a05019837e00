/*
 * Checks the path's form, then picks the walk by platform family; a failure before either walk
 * starts reports kRemains with nothing touched.
 */
#include "launcher/temp_root/clearing.h"

#include <windows.h>

#include "common/platform_family.h"
#include "launcher/temp_root/ansi_walk.h"
#include "launcher/temp_root/handle_walk.h"
#include "launcher/temp_root/native_files.h"

namespace {

// "X:\" and more: the only form a \\?\ path takes as it stands.
bool IsWholePath(const char* path) {
  // Setting bit 0x20 folds case: 'C' (0x43) becomes 'c' (0x63).
  const char letter = static_cast<char>(path[0] | 0x20);
  // Tested left to right, so a shorter path stops at its nul.
  return letter >= 'a' && letter <= 'z' && path[1] == ':' && path[2] == '\\';
}

}  // namespace

ClearOutcome ClearTempRoot(const char* rootPath) {
  if (!IsWholePath(rootPath)) return ClearOutcome::kRemains;
  if (!IsNtFamily()) return ClearByAnsiNames(rootPath);
  NativeFileCalls calls;
  WCHAR root[MAX_PATH];
  // The length -1 converts the nul too; a path that doesn't fit with it gives 0.
  if (!calls.Load() || MultiByteToWideChar(CP_ACP, 0, rootPath, -1, root, MAX_PATH) == 0) {
    return ClearOutcome::kRemains;
  }
  return ClearByHandle(calls, root);
}
