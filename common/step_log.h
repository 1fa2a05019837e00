#pragma once
// The log of a setup's steps: the launcher's /LOG file, which the extension
// appends its decisions to in an unattended setup. Each line is appended whole:
//   2026-12-18 18:31:38 <step>: <text>\r\n
// (local time, then a step word such as "drive" or "error"). The line breaks
// inside a text, as in the message boxes' texts, become one space each, and a
// line is cut to kLogLineSize - 1 characters with its line end kept. The file
// is opened for each line, so other programs may read it (or append to it)
// while the launcher waits for the setup.
#include <windows.h>

constexpr size_t kLogLineSize = 1024;

class StepLog {
 public:
  StepLog() = default;
  StepLog(const StepLog&) = delete;
  StepLog& operator=(const StepLog&) = delete;

  // Names the file; "" keeps the log off (every Write then succeeds without
  // writing). False when the file cannot be opened for appending.
  bool Open(const char* path);
  // Appends one line; false when it could not be written.
  bool Write(const char* step, const char* text) const;

 private:
  char path_[MAX_PATH] = {};
};

// The line as Write appends it, for the given time, into line (cut to fit).
void FormatLogLine(const SYSTEMTIME& time, const char* step, const char* text,
                   char (&line)[kLogLineSize]);
