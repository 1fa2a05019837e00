#pragma once
// Answers every message box with a caption, as often as one appears, from a
// thread of its own (the one-shot DialogAnswerer starts a thread and reads
// the whole box each time, too slow for a thousand). Each box's text is read
// before it is answered.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_thread.h"

namespace test_support {

class BoxResponder {
 public:
  // The thread is looking for boxes (its own first-use costs are paid)
  // once the constructor has returned.
  BoxResponder(const char* caption, int buttonId);
  ~BoxResponder();
  BoxResponder(const BoxResponder&) = delete;
  BoxResponder& operator=(const BoxResponder&) = delete;

  // Stops the thread and waits for it to end; afterwards the counts no
  // longer change.
  void Stop();
  int Answered() const { return answered_; }
  // Every different text seen, in the order first seen.
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  static DWORD WINAPI Run(void* self);
  std::string caption_;
  int buttonId_;
  volatile LONG stop_ = 0;
  test_support::ManualEvent looking_;
  int answered_ = 0;
  std::vector<std::string> texts_;
  // Last: everything the thread reads is there before it starts.
  test_support::OwnThread thread_;
};

}  // namespace test_support
