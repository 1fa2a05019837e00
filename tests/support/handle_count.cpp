#include "tests/support/handle_count.h"

#include <windows.h>

namespace test_support {

namespace {

// Handle values are (table index + 1) * 4, and a new handle takes the lowest
// free index, so the process's handles lie below the first long run of
// values that are not in use. A run this long is past any hole a test
// leaves by closing handles (the deepest registry copy holds about 200 keys
// at once); each value costs one server request, about 65 us under Wine.
constexpr int kUnusedRunThatEnds = 1024;

}  // namespace

// Each value is asked about in the process's own table. Two shorter ways are
// closed under Wine 8: GetProcessHandleCount answers 0, and the system-wide
// handle list (NtQuerySystemInformation, SystemHandleInformation) crashes the
// server when another process of the session has just been created: its
// empty table (last index -1) is walked with an unsigned index until the
// server reads past its memory, and every program connected to the server
// goes down with it.
int OpenHandleCount() {
  int count = 0;
  int unusedRun = 0;
  for (ULONG_PTR value = 4; unusedRun < kUnusedRunThatEnds; value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++count;
      unusedRun = 0;
    } else {
      ++unusedRun;
    }
  }
  return count;
}

}  // namespace test_support
