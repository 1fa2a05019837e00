#include "standins/setup_engine/extension_library.h"

#include "common/bounded_text.h"
#include "standins/common/standin_log.h"

namespace {

const char* const kExportNames[kSetupExportCount] = {
    "_CheckVelandriscaBeforeInstall@12",
    "_CloseVelandriscaBeforeMovingFiles@12",
    "_InstallComctl32dll@12",
    "_ModifyVelandriscaRegistry@12",
    "_StartVelandriscaAndRunner@12",
};

}  // namespace

const char* ExtensionLibrary::Name(SetupExport which) { return kExportNames[which]; }

bool ExtensionLibrary::Load(const char* folder) {
  char path[MAX_PATH];
  if (!BoundedFormat(path, sizeof path, "%s\\VlInst.dll", folder)) return false;
  // The altered search path lets the library find what it needs next to it.
  library_ = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library_ == nullptr) {
    LogLine("engine: cannot load %s (error %lu)", path, GetLastError());
    return false;
  }
  for (int i = 0; i < kSetupExportCount; ++i) {
    exports_[i] = reinterpret_cast<SetupExtensionCall>(GetProcAddress(library_, kExportNames[i]));
    if (exports_[i] == nullptr) {
      LogLine("engine: VlInst.dll has no export %s", kExportNames[i]);
      return false;
    }
  }
  LogLine("engine: loaded %s", path);
  return true;
}

void ExtensionLibrary::Unload() {
  if (library_ != nullptr) FreeLibrary(library_);
  library_ = nullptr;
}

int ExtensionLibrary::Call(SetupExport which, HWND window, int* value, char* text) const {
  int result = exports_[which](window, value, text);
  if (which == kCheckBeforeInstall)
    LogLine("engine: %s -> %d value=%d text=%s", kExportNames[which], result, *value, text);
  else
    LogLine("engine: %s -> %d", kExportNames[which], result);
  return result;
}
