#pragma once
// Makes chosen calls of one platform function fail with a chosen error, for
// as long as the owner lives, through an ImportPatch (import_patch.h says
// which calls that reaches). The calls not chosen go on to the function the
// slot held before, so faults of one function nest:
//
//   test_support::CallFault<decltype(&CreateProcessA)> elevation(
//       "kernel32.dll", "CreateProcessA", FALSE, 740);  // ERROR_ELEVATION_REQUIRED
//   test_support::CallFault<decltype(&CreateFileA)> locked(
//       "kernel32.dll", "CreateFileA", INVALID_HANDLE_VALUE, ERROR_SHARING_VIOLATION,
//       test_support::OnlyMatch(2, test_support::PathMatches("*\\disk1\\setup.exe")));
//
// The choice sees each call's arguments and is asked under a lock, once per
// call, whichever thread calls.
#include <windows.h>
#include <shlwapi.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/import_patch.h"

namespace test_support {

// Choices, for the last arguments of CallFault.
// Every call fails.
inline auto EveryCall() {
  return [](auto&&...) { return true; };
}
// Only the nth call through the fault (1 = the first) fails.
inline auto OnlyCall(int n) {
  return [n, count = 0](auto&&...) mutable { return ++count == n; };
}
// The nth call and every one after it fail (a drive that turns read-only).
inline auto FromCall(int n) {
  return [n, count = 0](auto&&...) mutable { return ++count >= n; };
}
// Only the nth of the calls for which match(arguments...) holds fails.
template <typename Match>
auto OnlyMatch(int n, Match match) {
  return [n, match, count = 0](auto&&... arguments) mutable {
    return match(arguments...) && ++count == n;
  };
}
// Calls whose first argument is a path that matches a PathMatchSpec pattern
// (`*` and `?`, no letter case: "*\\~mirvo.tmp\\disk1\\*").
inline auto PathMatches(std::string pattern) {
  return [pattern](LPCSTR path, auto&&...) {
    return path != nullptr && PathMatchSpecA(path, pattern.c_str()) != FALSE;
  };
}

// Reports that more faults of one function type are in place at once than
// CallFault has replacement functions for.
void ReportCallFaultsExhausted(const char* function);

template <typename Signature>
class CallFault;

template <typename R, typename... Args>
class CallFault<R(WINAPI*)(Args...)> {
 public:
  using Function = R(WINAPI*)(Args...);
  // Whether a call with these arguments fails.
  using Choice = std::function<bool(Args...)>;

  // A chosen call returns failedResult with lastError as the thread's last
  // error (a registry function, which returns its error, takes the code as
  // both), without reaching the function.
  CallFault(const char* library, const char* function, R failedResult, DWORD lastError,
            Choice choice = EveryCall(), HMODULE module = nullptr)
      : failedResult_(failedResult), lastError_(lastError), choice_(std::move(choice)) {
    InitializeCriticalSection(&lock_);
    for (index_ = 0; index_ < kReplacements; ++index_) {
      if (InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&active_[index_]),
                                            this, nullptr) == nullptr)
        break;
    }
    if (index_ == kReplacements) {
      ReportCallFaultsExhausted(function);
      return;
    }
    patch_.emplace(library, function, reinterpret_cast<const void*>(Replacement(index_)), module);
  }
  ~CallFault() {
    patch_.reset();
    if (index_ < kReplacements)
      InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&active_[index_]), nullptr);
    DeleteCriticalSection(&lock_);
  }
  CallFault(const CallFault&) = delete;
  CallFault& operator=(const CallFault&) = delete;

  bool Applied() const { return patch_ && patch_->Applied(); }
  // Calls that reached this fault, and those of them it failed.
  int Calls() const { return calls_; }
  int Failed() const { return failed_; }

 private:
  // Each fault in place needs a replacement function of its own, one that
  // knows which fault it serves: one instance of Entry per slot of active_.
  static constexpr int kReplacements = 4;
  static inline CallFault* volatile active_[kReplacements] = {};

  template <int Index>
  static R WINAPI Entry(Args... arguments) {
    return active_[Index]->Call(arguments...);
  }
  static Function Replacement(int index) {
    static_assert(kReplacements == 4, "one Entry per replacement");
    switch (index) {
      case 0: return &Entry<0>;
      case 1: return &Entry<1>;
      case 2: return &Entry<2>;
      default: return &Entry<3>;
    }
  }

  R Call(Args... arguments) {
    EnterCriticalSection(&lock_);
    ++calls_;
    const bool fail = choice_(arguments...);
    if (fail) ++failed_;
    LeaveCriticalSection(&lock_);
    if (fail) {
      SetLastError(lastError_);
      return failedResult_;
    }
    return reinterpret_cast<Function>(patch_->Previous())(arguments...);
  }

  R failedResult_;
  DWORD lastError_;
  Choice choice_;
  CRITICAL_SECTION lock_;
  int calls_ = 0;
  int failed_ = 0;
  int index_ = kReplacements;
  // Last: the slot points here only while everything above is in place.
  std::optional<ImportPatch> patch_;
};

}  // namespace test_support
