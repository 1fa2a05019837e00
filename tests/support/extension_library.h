#pragma once
// VlInst.dll as the setup engine uses it: loaded from the build's dist folder
// by path, its exports looked up by their decorated names.
#include <windows.h>

#include "tests/support/process_tools.h"

namespace test_support {

// The signature all five exports share.
using SetupExtensionCall = int(__stdcall*)(HWND window, int* value, char* text);

class ExtensionLibrary {
 public:
  ExtensionLibrary() : module_(LoadLibraryA(BuildPath("dist/VlInst.dll").c_str())) {}
  ~ExtensionLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  ExtensionLibrary(const ExtensionLibrary&) = delete;
  ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;

  HMODULE Module() const { return module_; }
  // Null when the library did not load or has no such export.
  SetupExtensionCall Export(const char* decoratedName) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<SetupExtensionCall>(
        reinterpret_cast<void*>(GetProcAddress(module_, decoratedName)));
  }

 private:
  HMODULE module_;
};

}  // namespace test_support
