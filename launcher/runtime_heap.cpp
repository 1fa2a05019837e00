// Allocation for the launcher's `new (std::nothrow)`. The C++ library's
// version wraps the throwing operator new in a try block, which links the
// whole exception machinery (about 180 KB) into a program built without
// exceptions. These take the same runtime heap directly; the library's
// operator delete (free) still releases what they return.
#include <new>
#include <stdlib.h>

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return malloc(size != 0 ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return malloc(size != 0 ? size : 1);
}
