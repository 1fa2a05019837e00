#pragma once
// The seam for a platform function that the product finds at run time (the
// launcher's SystemLibrary look-ups), which an ImportPatch of the function
// itself does not reach: GetProcAddress, as the test program's import table
// calls it, gives `replacement` for the function `name`, for as long as the
// owner lives. The product's code linked into the test program calls through
// that table, so its next look-up gets the replacement; a look-up made before
// (a pointer kept) keeps the platform's function.
//
//   test_support::LookedUpCall owner("advapi32.dll", "GetSecurityDescriptorOwner",
//                                    reinterpret_cast<const void*>(&FakeOwner));
//   ... owner.Platform() is the platform's own function, for calls passed on.
//
// Start and end them on the test's own thread; several names may be replaced
// at once, one replacement each.
#include <windows.h>

namespace test_support {

class LookedUpCall {
 public:
  LookedUpCall(const char* library, const char* name, const void* replacement);
  ~LookedUpCall();
  LookedUpCall(const LookedUpCall&) = delete;
  LookedUpCall& operator=(const LookedUpCall&) = delete;

  // The platform's function of that name, looked up before the replacement.
  template <typename Function>
  Function Platform() const {
    return reinterpret_cast<Function>(platform_);
  }
  bool Applied() const { return platform_ != nullptr; }

 private:
  static FARPROC WINAPI Lookup(HMODULE module, LPCSTR name);

  const char* name_;
  const void* replacement_;
  void* platform_ = nullptr;
  LookedUpCall* next_ = nullptr;
  static LookedUpCall* live_;
};

}  // namespace test_support
