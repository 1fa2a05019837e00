#pragma once
// The calling thread's locale set to Turkish for a scope: there "I" and "i"
// are different letters for the locale's case folding.
#include <windows.h>

namespace remove_tests {

class TurkishThreadLocale {
 public:
  TurkishThreadLocale() : saved_(GetThreadLocale()) {
    set_ = SetThreadLocale(MAKELCID(MAKELANGID(LANG_TURKISH, SUBLANG_DEFAULT), SORT_DEFAULT)) != 0;
  }
  ~TurkishThreadLocale() { SetThreadLocale(saved_); }
  TurkishThreadLocale(const TurkishThreadLocale&) = delete;
  TurkishThreadLocale& operator=(const TurkishThreadLocale&) = delete;
  bool Set() const { return set_ && PRIMARYLANGID(LANGIDFROMLCID(GetThreadLocale())) == LANG_TURKISH; }

 private:
  LCID saved_;
  bool set_ = false;
};

}  // namespace remove_tests
