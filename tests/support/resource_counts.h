#pragma once
// What a process holds, counted the same way before and after a long run, so
// that a leak of one handle, GDI object, window or buffer per call shows.
//
// Wine 8 reports neither GetProcessHandleCount (0) nor GetGuiResources
// (error 120), and its PrivateUsage is the resident anonymous memory of the
// Unix process. So, where the platform's own counters do not answer:
// - handles: the process's entries in the system handle list;
// - GDI objects: the live entries of the process's GDI handle table, found by
//   probing every handle index with GetObjectType;
// - USER objects: the process's windows (top-level, child and message-only);
//   menus, cursors, icons and hooks are not counted there;
// - private bytes: committed private memory, summed over VirtualQuery; and,
//   finer, the bytes of the busy blocks of every heap of the process
//   (HeapWalk), which shows a leaked buffer of a few hundred bytes a call
//   where the committed pages move only in steps of the heap's growth;
// - threads: the process's entries in a Toolhelp snapshot. Wine may start a
//   thread of its own in the process at any time (seen on a CI machine); it
//   brings a few handles and its stacks, a jump of about 3 MB in the private
//   bytes, which the thread count tells apart from a leak.
#include <stdint.h>
#include <windows.h>

#include <string>

namespace test_support {

struct ResourceCounts {
  int handles = -1;
  int gdiObjects = -1;
  int userObjects = -1;
  uint64_t privateBytes = 0;
  uint64_t heapBytes = 0;
  int threads = -1;
  bool gdiProbed = false;       // counted by probing, not by GetGuiResources
  bool userAreWindows = false;  // windows of the process, not GetGuiResources
};

ResourceCounts CountResources();

// How much a long run may add to each count before it counts as a leak.
struct Allowance {
  int handles;
  int gdiObjects;
  int userObjects;
  uint64_t privateBytes;
  uint64_t heapBytes;
  // Threads more than before that count as Wine's own: each may bring the
  // handles and bytes below on top of the allowances above.
  int threads;
};

// What one thread brings under Wine 8, measured: its handle and up to two
// more of whoever started it, the program's 2 MB stack reserve committed
// with its kernel and signal stacks (3.1 MB in all), and under a kilobyte of
// heap blocks.
constexpr int kThreadHandles = 3;
constexpr uint64_t kThreadPrivateBytes = 4 << 20;
constexpr uint64_t kThreadHeapBytes = 1024;

// Empty when every count of `after` stays within the allowance above
// `before`, else what grew (a count that failed, -1, is reported as grown).
std::string Growth(const ResourceCounts& before, const ResourceCounts& after,
                   const Allowance& allowance);

std::string Describe(const ResourceCounts& counts);

// What a long run may add. A leak of one handle, GDI object or window a call
// grows its count by the number of calls (50 at the least here); a buffer
// leaked per call grows the heap blocks by its size times the calls (a
// 260-byte path over 50 calls is 13 KB; 4 KiB catches 82 bytes a call). The
// rest is what Wine itself was seen to add once in a run: about ten GDI
// objects of its window-drawing caches, a few handles, a few dozen heap
// bytes, committed pages in steps of a heap's growth, and one thread of its
// own. A thread leaked per call shows as fifty.
constexpr Allowance kLongRunAllowance = {8, 16, 2, 256 * 1024, 4 * 1024, 1};

// Counts once at construction (the baseline, taken after a warm-up) and
// compares a later count with it.
class ResourceWatch {
 public:
  // Counting itself has first-use costs (the counting thread's first window
  // call sets up its message queue and GDI state): the first count is thrown
  // away.
  ResourceWatch() : baseline_((CountResources(), CountResources())) {}
  const ResourceCounts& Baseline() const { return baseline_; }

 private:
  ResourceCounts baseline_;
};

}  // namespace test_support
