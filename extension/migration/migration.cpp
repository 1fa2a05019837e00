// _ModifyVelandriscaRegistry@12: carries an installation of 1.1 over to the
// new version and registers the new installation. Each step fails silently;
// none stops the ones after it.
#include <windows.h>

#include <stdlib.h>

#include "common/bounded_text.h"
#include "extension/install_folder.h"
#include "extension/migration/autostart.h"
#include "extension/migration/file_types.h"
#include "extension/migration/machine_purge.h"
#include "extension/migration/settings.h"
#include "extension/migration/shortcuts.h"
#include "extension/migration/uninstall.h"
#include "extension/runner/runner_control.h"
#include "extension/setup_extension.h"

namespace {

constexpr int kNoFolder = -1;
constexpr int kMigrated = 0;
constexpr size_t kPathBufferSize = 796;

typedef char WorkingFolder[kFolderBufferSize];

// The two working buffers of one call, returned to the heap on every way out.
struct MigrationBuffers {
  WorkingFolder* workingFolder = static_cast<WorkingFolder*>(malloc(sizeof(WorkingFolder)));
  char* pathBuffer = static_cast<char*>(malloc(kPathBufferSize));

  MigrationBuffers() = default;
  ~MigrationBuffers() {
    free(pathBuffer);
    free(workingFolder);
  }
  MigrationBuffers(const MigrationBuffers&) = delete;
  MigrationBuffers& operator=(const MigrationBuffers&) = delete;
};

// The folder holds at most 259 characters with its backslash, so every path
// below (the longest adds 16) fits in the path buffer.
bool FormatPath(char* pathBuffer, const char* format, const char* folder) {
  return BoundedFormat(pathBuffer, kPathBufferSize, format, folder);
}

// Clears read-only, hidden and system, which 1.1 could leave on its data file.
void ResetDataFileAttributes(const char* folder, char* pathBuffer) {
  if (FormatPath(pathBuffer, "%sData\\Mirvo.fld", folder))
    SetFileAttributesA(pathBuffer, FILE_ATTRIBUTE_ARCHIVE);
}

void RegisterFileTypes(const char* folder, char* pathBuffer) {
  if (FormatPath(pathBuffer, "%sZorvane.dll", folder)) RunFileTypeRegistration(pathBuffer, folder);
}

// The same quoted path that the last export starts the runner with.
void AddRunnerAutostart(const char* folder) {
  char command[kProgramCommandLineSize];
  if (BuildProgramCommandLine(folder, kRunnerFile, command)) SetRunnerAutostart(command);
}

// Only an installation that has the uninstall extension gets it chained in.
void ChainInstalledUninstallExtension(const char* folder, char* pathBuffer) {
  if (!FormatPath(pathBuffer, "%sVlUnInst.dll", folder)) return;
  if (GetFileAttributesA(pathBuffer) == INVALID_FILE_ATTRIBUTES) return;
  if (FormatPath(pathBuffer, "\"%sVlUnInst.dll\"", folder)) ChainUninstallExtension(pathBuffer);
}

}  // namespace

int __stdcall ModifyVelandriscaRegistry(HWND, int*, char* text) {
  // 1. No folder, nothing to do.
  if (text == nullptr || text[0] == '\0') return kNoFolder;
  // 2., 3. The working buffers; a folder that does not fit with its
  // backslash is no usable installation folder and is refused like a
  // missing one, before anything is touched.
  MigrationBuffers buffers;
  if (buffers.workingFolder == nullptr || buffers.pathBuffer == nullptr) return kMigrated;
  if (!CopyInstallFolder(text, *buffers.workingFolder)) return kNoFolder;
  const char* folder = *buffers.workingFolder;
  char* pathBuffer = buffers.pathBuffer;

  DeleteOldUninstallEntry();                          // 4.
  MoveOldUserSettings();                              // 5.
  PurgeMachineVersionKeys();                          // 6.
  RemoveOldShortcuts();                               // 7.
  ResetDataFileAttributes(folder, pathBuffer);        // 8.
  RegisterFileTypes(folder, pathBuffer);              // 9.
  AddRunnerAutostart(folder);                         // 10.
  ChainInstalledUninstallExtension(folder, pathBuffer);  // 11.
  StoreInstallPath(folder);                           // 12.
  return kMigrated;                                   // 13. buffers freed on the way out
}
