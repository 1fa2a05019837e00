#include "tests/support/resource_counts.h"

#include <tlhelp32.h>

#include <vector>

#include "tests/support/handle_count.h"
#include "tests/support/window_search.h"

namespace test_support {
namespace {

// GDI handles keep their table index in the low 16 bits; a handle with the
// high half zero names the entry whatever its generation, so every index
// can be asked for its type.
int ProbeGdiObjects() {
  int live = 0;
  for (ULONG_PTR index = 1; index <= 0xFFFF; ++index)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++live;
  return live;
}

struct WindowTally {
  DWORD processId;
  int windows;
};

BOOL CALLBACK TallyChild(HWND window, LPARAM param) {
  auto* tally = reinterpret_cast<WindowTally*>(param);
  if (ProcessOfWindow(window) == tally->processId) ++tally->windows;
  return TRUE;
}

BOOL CALLBACK TallyTopLevel(HWND window, LPARAM param) {
  TallyChild(window, param);
  // EnumChildWindows walks every descendant, not just the direct children.
  EnumChildWindows(window, TallyChild, param);
  return TRUE;
}

int CountOwnWindows() {
  WindowTally tally{GetCurrentProcessId(), 0};
  EnumWindows(TallyTopLevel, reinterpret_cast<LPARAM>(&tally));
  for (HWND message = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); message != nullptr;
       message = FindWindowExA(HWND_MESSAGE, message, nullptr, nullptr)) {
    TallyTopLevel(message, reinterpret_cast<LPARAM>(&tally));
  }
  return tally.windows;
}

uint64_t CommittedPrivateBytes() {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION info;
  const char* at = nullptr;
  while (VirtualQuery(at, &info, sizeof info) == sizeof info) {
    if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (next <= at) break;
    at = next;
  }
  return total;
}

uint64_t BusyHeapBytes() {
  HANDLE heaps[64];
  DWORD count = GetProcessHeaps(64, heaps);
  if (count > 64) count = 64;
  uint64_t total = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry;
    entry.lpData = nullptr;
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

int CountOwnThreads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry;
  entry.dwSize = sizeof entry;
  int threads = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++threads;
  CloseHandle(snapshot);
  return threads;
}

}  // namespace

ResourceCounts CountResources() {
  ResourceCounts counts;
  counts.handles = test_support::OpenHandleCount();
  HANDLE self = GetCurrentProcess();
  DWORD gdi = GetGuiResources(self, GR_GDIOBJECTS);
  if (gdi != 0) {
    counts.gdiObjects = static_cast<int>(gdi);
  } else {
    counts.gdiObjects = ProbeGdiObjects();
    counts.gdiProbed = true;
  }
  DWORD user = GetGuiResources(self, GR_USEROBJECTS);
  if (user != 0) {
    counts.userObjects = static_cast<int>(user);
  } else {
    counts.userObjects = CountOwnWindows();
    counts.userAreWindows = true;
  }
  counts.threads = CountOwnThreads();
  counts.heapBytes = BusyHeapBytes();
  counts.privateBytes = CommittedPrivateBytes();
  return counts;
}

std::string Describe(const ResourceCounts& c) {
  return std::to_string(c.handles) + " handles, " + std::to_string(c.gdiObjects) + " GDI objects" +
         (c.gdiProbed ? " (probed)" : "") + ", " + std::to_string(c.userObjects) + " USER objects" +
         (c.userAreWindows ? " (windows)" : "") + ", " + std::to_string(c.privateBytes) +
         " private bytes (" + std::to_string(c.heapBytes) + " in heap blocks), " +
         std::to_string(c.threads) + " threads";
}

std::string Growth(const ResourceCounts& before, const ResourceCounts& now,
                   const Allowance& allowance) {
  std::string growth;
  auto add = [&](const char* what, int64_t before, int64_t after, int64_t allowed) {
    // A count that failed (-1) on either side proves nothing: it is reported.
    if (before >= 0 && after >= 0 && after - before <= allowed) return;
    growth += std::string(what) + " from " + std::to_string(before) + " to " +
              std::to_string(after) + " (allowed +" + std::to_string(allowed) + "); ";
  };
  add("threads", before.threads, now.threads, allowance.threads);
  const int64_t newThreads =
      before.threads >= 0 && now.threads > before.threads ? now.threads - before.threads : 0;
  add("handles", before.handles, now.handles, allowance.handles + newThreads * kThreadHandles);
  add("GDI objects", before.gdiObjects, now.gdiObjects, allowance.gdiObjects);
  add("USER objects", before.userObjects, now.userObjects, allowance.userObjects);
  add("private bytes", static_cast<int64_t>(before.privateBytes),
      static_cast<int64_t>(now.privateBytes),
      static_cast<int64_t>(allowance.privateBytes + newThreads * kThreadPrivateBytes));
  add("heap bytes", static_cast<int64_t>(before.heapBytes), static_cast<int64_t>(now.heapBytes),
      static_cast<int64_t>(allowance.heapBytes + newThreads * kThreadHeapBytes));
  return growth;
}

}  // namespace test_support
