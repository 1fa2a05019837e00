// MirvoDst.exe starts here, without the C runtime: no msvcrt.dll import (the
// 9x family and NT 4.0 look for msvcrt.dll in the program's folder first, so
// a copy planted next to the download would be loaded), and none of the
// runtime's start-up code, which the launcher does not need. This file gives
// the program its entry point, runs the static constructors and the exit
// handlers (launcher::state.root's destructor is one), and provides the few C
// functions the launcher's code calls. Linked only into the program; test
// programs link the same launcher code with the normal runtime.
#include <windows.h>

#include <new>

#include "launcher/runtime/startup_parts.h"

namespace {

launcher_runtime::ExitHandlers exitHandlers;

}  // namespace

// --- Memory: the process heap --------------------------------------------
extern "C" void* malloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

extern "C" void free(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

extern "C" void* calloc(size_t count, size_t size) {
  if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, count * size);
}

void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

namespace std {
const nothrow_t nothrow{};
}  // namespace std

// --- Strings and bytes -----------------------------------------------------
// The loops must stay loops: the compiler would otherwise turn them back into
// calls to the very functions they define.
#define MIRVO_PLAIN_LOOP __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" MIRVO_PLAIN_LOOP size_t strlen(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

extern "C" MIRVO_PLAIN_LOOP size_t strnlen(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return n;
}

extern "C" MIRVO_PLAIN_LOOP int strcmp(const char* a, const char* b) {
  size_t i = 0;
  while (a[i] != '\0' && a[i] == b[i]) ++i;
  return static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
}

extern "C" MIRVO_PLAIN_LOOP void* memcpy(void* to, const void* from, size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  for (size_t i = 0; i < count; ++i) d[i] = s[i];
  return to;
}

extern "C" MIRVO_PLAIN_LOOP void* memmove(void* to, const void* from, size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  auto* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
  } else {
    for (size_t i = count; i > 0; --i) d[i - 1] = s[i - 1];
  }
  return to;
}

extern "C" MIRVO_PLAIN_LOOP void* memset(void* to, int value, size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  for (size_t i = 0; i < count; ++i) d[i] = static_cast<unsigned char>(value);
  return to;
}

extern "C" MIRVO_PLAIN_LOOP int memcmp(const void* a, const void* b, size_t count) {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

extern "C" int _vsnprintf(char* out, size_t size, const char* format, va_list args) {
  return launcher_runtime::FormatBounded(out, size, format, args);
}

// common/ is compiled against the C runtime's headers, which declare
// _vsnprintf as a library import: its callers read the address through this
// import slot, here filled with the function above.
extern "C" {
int (*_imp___vsnprintf)(char*, size_t, const char*, va_list) = _vsnprintf;
}

// --- Start and exit ------------------------------------------------------
extern "C" int atexit(void (*handler)()) { return exitHandlers.Add(handler) ? 0 : -1; }

// The linker's lists of static constructors and destructors: a -1 (or a
// count) first, then the functions, then a 0. Constructors run last first,
// as the runtime runs them; the destructors' list runs at exit.
extern "C" void (*__CTOR_LIST__[])();
extern "C" void (*__DTOR_LIST__[])();

namespace {

size_t ListLength(void (**list)()) {
  size_t n = 0;
  while (list[n + 1] != nullptr) ++n;
  return n;
}

void RunDestructorList() {
  for (size_t i = 1, n = ListLength(__DTOR_LIST__); i <= n; ++i) __DTOR_LIST__[i]();
}

int ShowCommand() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
}

}  // namespace

// Named to the linker as the entry, which the link-time optimiser does not
// see as a caller: kept and visible so that it is not dropped as unused.
extern "C" __attribute__((used, externally_visible)) void WinMainCRTStartup() {
  for (size_t i = ListLength(__CTOR_LIST__); i >= 1; --i) __CTOR_LIST__[i]();
  exitHandlers.Add(RunDestructorList);
  int code = WinMain(GetModuleHandleA(nullptr), nullptr,
                     const_cast<char*>(launcher_runtime::CommandTail(GetCommandLineA())),
                     ShowCommand());
  exitHandlers.RunAll();
  ExitProcess(static_cast<UINT>(code));
}
