#include "tests/support/looked_up_call.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/import_patch.h"

namespace test_support {
namespace {

// One patch of GetProcAddress while any replacement is in place.
std::unique_ptr<ImportPatch>& LookupPatch() {
  static std::unique_ptr<ImportPatch> patch;
  return patch;
}

}  // namespace

LookedUpCall* LookedUpCall::live_ = nullptr;

LookedUpCall::LookedUpCall(const char* library, const char* name, const void* replacement)
    : name_(name), replacement_(replacement) {
  HMODULE module = GetModuleHandleA(library);
  if (module == nullptr) module = LoadLibraryA(library);
  platform_ = module == nullptr ? nullptr
                                : reinterpret_cast<void*>(GetProcAddress(module, name));
  if (platform_ == nullptr) {
    ADD_FAILURE() << "no " << library << "!" << name << " to replace";
    return;
  }
  if (live_ == nullptr) {
    LookupPatch() = std::make_unique<ImportPatch>(
        "kernel32.dll", "GetProcAddress", reinterpret_cast<const void*>(&LookedUpCall::Lookup));
  }
  next_ = live_;
  live_ = this;
}

LookedUpCall::~LookedUpCall() {
  if (platform_ == nullptr) return;
  for (LookedUpCall** link = &live_; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  if (live_ == nullptr) LookupPatch().reset();
}

FARPROC WINAPI LookedUpCall::Lookup(HMODULE module, LPCSTR name) {
  // An ordinal is no name of ours.
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0) {
    for (LookedUpCall* call = live_; call != nullptr; call = call->next_) {
      if (strcmp(call->name_, name) == 0) {
        return reinterpret_cast<FARPROC>(const_cast<void*>(call->replacement_));
      }
    }
  }
  using GetProcAddressFunction = FARPROC(WINAPI*)(HMODULE, LPCSTR);
  return reinterpret_cast<GetProcAddressFunction>(LookupPatch()->Previous())(module, name);
}

}  // namespace test_support
