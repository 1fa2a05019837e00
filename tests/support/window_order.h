#pragma once
// The order in which a probe that walks the top-level windows (EnumWindows:
// the Z order) meets them, and which of them is in front.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/waiting.h"

namespace test_support {

// True when a is met before b; false when b comes first or neither is found.
inline bool AskedBefore(HWND a, HWND b) {
  struct Order {
    HWND a, b, first;
    static BOOL CALLBACK Visit(HWND window, LPARAM param) {
      auto* order = reinterpret_cast<Order*>(param);
      if (window != order->a && window != order->b) return TRUE;
      order->first = window;
      return FALSE;
    }
  } order = {a, b, nullptr};
  EnumWindows(Order::Visit, reinterpret_cast<LPARAM>(&order));
  return order.first != nullptr && order.first == a;
}

// A program asks to come to the front; a busy desktop brings it there a
// little later. Waits up to timeoutMs for `window` to be the foreground
// window and, when it is not, says which one is.
inline testing::AssertionResult ComesToTheFront(HWND window, DWORD timeoutMs = 10000) {
  HWND front = nullptr;
  if (WaitUntil([&] { return (front = GetForegroundWindow()) == window; }, timeoutMs))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "after " << timeoutMs << " ms the foreground is " << front
                                     << ", not " << window;
}

}  // namespace test_support
