#pragma once
// Reads what the application, runner and viewer stand-ins recorded in the
// file named by MIRVO_STANDIN_LOG, one line per event.
#include <windows.h>

#include <string>
#include <vector>

namespace runner_test {

struct StandinEvent {
  std::string program;  // "Mirvo.exe", "MirvoRun.exe", "MirvoTextViewer.exe"
  std::string event;    // "start", "notify", "open", "close"
  DWORD processId = 0;
  std::string detail;  // command line, message parameters or document
};

class StandinLog {
 public:
  // Points MIRVO_STANDIN_LOG at an empty file of this path for the
  // processes started from now on; clears the variable when it ends.
  explicit StandinLog(const std::string& path);
  ~StandinLog();
  StandinLog(const StandinLog&) = delete;
  StandinLog& operator=(const StandinLog&) = delete;

  std::vector<StandinEvent> Events() const;
  std::vector<StandinEvent> Events(const char* event) const;
  // Waits until at least count events of this kind are recorded.
  bool WaitFor(const char* event, size_t count, DWORD timeoutMs = 15000) const;
  // Ends every process that recorded a start here and waits for it.
  void EndStartedProcesses() const;

 private:
  std::string path_;
};

}  // namespace runner_test
