#pragma once
// Number of handles the current process holds, for leak checks.
namespace test_support {

int OpenHandleCount();

}  // namespace test_support
