#pragma once
// Number of handles the current process holds, for leak checks. Counted in
// the system handle list, because Wine's GetProcessHandleCount returns 0.
namespace test_support {

// -1 when the list cannot be read.
int OpenHandleCount();

}  // namespace test_support
