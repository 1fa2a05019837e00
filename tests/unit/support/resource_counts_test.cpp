// The counters of the long runs see what a process takes and gives back, on
// this platform (where Wine answers neither GetProcessHandleCount nor
// GetGuiResources, the probes must still see every object).
#include "tests/support/resource_counts.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace {

using test_support::CountResources;
using test_support::ResourceCounts;

constexpr test_support::Allowance kExact = {0, 0, 0, 0, 0, 0};
constexpr int kEvents = 10;
constexpr int kBrushes = 7;
constexpr SIZE_T kMemory = 1 << 20;
constexpr SIZE_T kBlock = 300;

// Ten events, seven brushes, a top-level window with a child, a
// message-only window, a megabyte of committed memory and a heap block.
struct Taken {
  std::vector<HANDLE> events;
  std::vector<HGDIOBJ> brushes;
  HWND top = nullptr;
  HWND message = nullptr;
  void* memory = nullptr;
  void* block = nullptr;

  Taken() {
    for (int i = 0; i < kEvents; ++i) events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    for (int i = 0; i < kBrushes; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 2 * i, 3 * i)));
    top = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    message = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    memory = VirtualAlloc(nullptr, kMemory, MEM_COMMIT, PAGE_READWRITE);
    block = HeapAlloc(GetProcessHeap(), 0, kBlock);
  }
  ~Taken() {
    HeapFree(GetProcessHeap(), 0, block);
    VirtualFree(memory, 0, MEM_RELEASE);
    DestroyWindow(message);
    DestroyWindow(top);  // and its child
    for (HGDIOBJ brush : brushes) DeleteObject(brush);
    for (HANDLE event : events) CloseHandle(event);
  }
};

// One round: the counts before, while everything above is held, and after
// it is all given back.
struct Round {
  ResourceCounts before;
  ResourceCounts during;
  ResourceCounts after;
  std::string Describe() const {
    return "before " + test_support::Describe(before) + "; during " + test_support::Describe(during) +
           "; after " + test_support::Describe(after);
  }
};

Round TakeAndGiveBack() {
  Round round;
  test_support::ResourceWatch watch;
  round.before = watch.Baseline();
  {
    Taken taken;
    round.during = CountResources();
  }
  round.after = CountResources();
  return round;
}

// A thread Wine starts for itself in the middle of a round (seen on a CI
// machine: three handles and 3 MB more) tells nothing about the counters:
// that round is taken again. Counters that miss an object or do not come
// back fail every round.
bool Undisturbed(const Round& round) {
  return round.during.threads == round.before.threads &&
         test_support::Growth(round.before, round.after, kExact).empty();
}

TEST(ResourceCounts, SeeHandlesObjectsWindowsAndMemoryComeAndGo) {
  // The first windows, brushes and blocks of a thread bring its message
  // queue, GDI state and some of Wine's own heap, which stay: one round
  // first, as every long run warms up before its baseline.
  { Taken warmUp; }
  constexpr int kRounds = 3;
  std::string rounds;
  Round round;
  for (int i = 0; i < kRounds; ++i) {
    round = TakeAndGiveBack();
    if (Undisturbed(round)) break;
    rounds += "round " + std::to_string(i + 1) + ": " + round.Describe() + "\n";
  }
  ASSERT_TRUE(Undisturbed(round)) << "no round came back to its counts:\n" << rounds;
  if (!rounds.empty()) printf("[ retried  ] %s", rounds.c_str());

  const ResourceCounts& before = round.before;
  const ResourceCounts& during = round.during;
  ASSERT_GT(before.handles, 0);
  ASSERT_GT(before.gdiObjects, 0) << "the stock objects at least";
  ASSERT_GT(before.threads, 0);
  EXPECT_EQ(during.handles - before.handles, kEvents);
  EXPECT_EQ(during.gdiObjects - before.gdiObjects, kBrushes);
  // Top-level, child and message-only; Wine adds the thread's default IME
  // window while the thread has a window, and takes it away with the last.
  EXPECT_GE(during.userObjects - before.userObjects, 3);
  EXPECT_EQ(during.privateBytes - before.privateBytes, kMemory);
  EXPECT_GE(during.heapBytes - before.heapBytes, kBlock);
  EXPECT_NE(test_support::Growth(before, during, kExact), "");
}

// What a long run may grow by, on the counts of the CI round where Wine
// started a thread: that thread's handles and stacks pass within the
// allowance of one thread, the same jump without a thread does not, and
// neither do more threads than the allowance.
TEST(ResourceCounts, LongRunAllowanceTakesOneThreadOfWinesOwnAndNoMore) {
  ResourceCounts before;
  before.handles = 31;
  before.gdiObjects = 32;
  before.userObjects = 0;
  before.privateBytes = 5779456;
  before.heapBytes = 140708;
  before.threads = 1;
  ResourceCounts withThread = before;
  withThread.handles = 34;
  withThread.privateBytes = 9056256;
  withThread.heapBytes = 141532;
  withThread.threads = 2;
  ResourceCounts sameWithoutThread = withThread;
  sameWithoutThread.threads = 1;
  ResourceCounts twoThreads = withThread;
  twoThreads.threads = 3;
  ResourceCounts threadsUncounted = before;
  threadsUncounted.threads = -1;

  struct Case {
    const char* what;
    const ResourceCounts& after;
    const test_support::Allowance& allowance;
    const char* growth;  // empty when within the allowance
  };
  const Case cases[] = {
      {"Wine's thread in a long run", withThread, test_support::kLongRunAllowance, ""},
      {"the same jump without a thread", sameWithoutThread, test_support::kLongRunAllowance,
       "private bytes from 5779456 to 9056256 (allowed +262144); "},
      {"a thread beyond the allowance", twoThreads, test_support::kLongRunAllowance,
       "threads from 1 to 3 (allowed +1); "},
      {"any thread, counted exactly", withThread, kExact,
       "threads from 1 to 2 (allowed +0); "},
      {"a later count that failed", threadsUncounted, test_support::kLongRunAllowance,
       "threads from 1 to -1 (allowed +1); "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(test_support::Growth(before, c.after, c.allowance), c.growth) << c.what;
}

}  // namespace
