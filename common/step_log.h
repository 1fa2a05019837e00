#pragma once
// The log of a setup's steps: the launcher's /LOG file, which the extension
// appends its decisions to in an unattended setup. Each line is appended whole:
//   2026-12-18 18:31:38 <step>: <text>\r\n
// (local time, then a step word such as "drive" or "error"). The line breaks
// inside a text, as in the message boxes' texts, become one space each, and a
// line is cut to kLogLineSize - 1 characters with its line end kept. The file
// is opened for each line, so other programs may read it (or append to it)
// while the launcher waits for the setup. It is named by its full path, made
// once when it is opened, so every line goes to one file whatever the
// process's current folder becomes. A line goes in one write; one written
// only in part (a full disk) is cut off again, so the file holds whole lines.
#include <windows.h>

constexpr size_t kLogLineSize = 1024;

class StepLog {
 public:
  StepLog() = default;
  StepLog(const StepLog&) = delete;
  StepLog& operator=(const StepLog&) = delete;

  // Names the file, by its full path from the current folder now; "" keeps
  // the log off (every Write then succeeds without writing). False when the
  // file cannot be opened for appending (or its full path does not fit).
  bool Open(const char* path);
  // Appends one line; false when it could not be written (nothing of it
  // then stays in the file).
  bool Write(const char* step, const char* text) const;
  // Write with the text formatted as BoundedFormat does it, cut to a line.
  bool WriteFormat(const char* step, const char* format, ...) const;
  // The file's full path; "" when the log is off.
  const char* Path() const { return path_; }

 private:
  char path_[MAX_PATH] = {};
};

// The line as Write appends it, for the given time, into line (cut to fit).
void FormatLogLine(const SYSTEMTIME& time, const char* step, const char* text,
                   char (&line)[kLogLineSize]);
