#pragma once
// The seam for platform failures that Wine cannot produce on demand (740
// from CreateProcess, ERROR_WRITE_PROTECT, a sharing violation at one exact
// moment): a loaded module's import slot for one function, pointed at a
// replacement for as long as the owner lives.
//
// What it reaches: every call that goes through the import table of the
// module patched. Product code linked statically into a test program shares
// that program's import table, so patching the program (the default) reaches
// the product's calls, the test's own and those of the C++ runtime and
// GoogleTest alike; a library loaded at run time (VlInst.dll) has a table of
// its own and is patched by passing its module. What it does not reach: a
// function found with GetProcAddress (the launcher's SystemLibrary look-ups),
// a call made inside a system library (kernel32 calling its own CreateFileW),
// and other modules' tables.
#include <windows.h>

namespace test_support {

class ImportPatch {
 public:
  // Points the slots through which `module` (the test program when null)
  // calls library!function (library as the import table names it, any letter
  // case: "kernel32.dll") at replacement. A function the module does not
  // import by that name is reported as a test failure, and nothing changes.
  ImportPatch(const char* library, const char* function, const void* replacement,
              HMODULE module = nullptr);
  // Takes this patch out: the slot goes back to what it held before, or,
  // when a later patch of the same slot is still in place, that patch passes
  // its calls on to what this one did. So patches nest, and end in any order.
  // Start and end them on the test's own thread.
  ~ImportPatch();
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  bool Applied() const { return slotCount_ > 0; }
  // What the slot held before this patch: the platform's function, or the
  // replacement of a patch still in place underneath. Calls that are not to
  // fail go on to it.
  void* Previous() const { return previous_; }

 private:
  // A module may name one library in more than one import descriptor (a
  // linker need not merge them), each with its own slot for the function.
  static constexpr int kMaxSlots = 4;
  void** slots_[kMaxSlots] = {};
  int slotCount_ = 0;
  // Changed by a patch of the same slot that ends underneath this one.
  void* volatile previous_ = nullptr;
  const void* replacement_;
  // The patches in place, newest first.
  ImportPatch* next_ = nullptr;
  static ImportPatch* live_;
};

}  // namespace test_support
