// Allocation for the launcher's `new (std::nothrow)`. The C++ library's
// version wraps the throwing operator new in a try block, which links the
// whole exception machinery (about 180 KB) into a program built without
// exceptions. These take malloc directly, and operator delete releases what
// they return with free: in MirvoDst.exe malloc, free and operator delete are
// those of launcher/runtime/program_start.cpp (the process heap); the test
// programs keep the C runtime's and the C++ library's.
#include <new>
#include <stdlib.h>

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return malloc(size != 0 ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return malloc(size != 0 ? size : 1);
}
