#pragma once
// The one way the launcher reaches a function it looks up at run time: a
// function that only some versions of Windows have (importing it would keep
// the launcher from starting where it is absent), or one of a library the
// launcher does not import at all (advapi32, comctl32).
//
// Libraries are never loaded by their bare name: the launcher is started from
// download folders, and Windows would look beside the program first.
#include <windows.h>

class SystemLibrary {
 public:
  // A library the process has loaded already through its imports (kernel32,
  // user32): taken as it is, never freed.
  static SystemLibrary Loaded(const char* file);
  // A library loaded by its full path in the system folder (a bare file
  // name, "advapi32.dll"), freed when this goes unless Keep is called.
  static SystemLibrary FromSystemFolder(const char* file);

  SystemLibrary(SystemLibrary&& other) noexcept : module_(other.module_), owned_(other.owned_) {
    other.module_ = nullptr;
  }
  ~SystemLibrary() {
    if (owned_ && module_ != nullptr) FreeLibrary(module_);
  }
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;
  SystemLibrary& operator=(SystemLibrary&&) = delete;

  bool Present() const { return module_ != nullptr; }
  HMODULE Module() const { return module_; }
  // Leaves the library loaded until the process ends (code in it keeps
  // running: a window procedure).
  void Keep() { owned_ = false; }

  // The function `name` as a Function, or nullptr (false) when the library or
  // the function is missing.
  template <typename Function>
  bool Find(const char* name, Function& function) const {
    function = module_ == nullptr
                   ? nullptr
                   : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    return function != nullptr;
  }

 private:
  SystemLibrary(HMODULE module, bool owned) : module_(module), owned_(owned) {}

  HMODULE module_;
  bool owned_;
};
