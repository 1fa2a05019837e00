#include "tests/unit/extension/runner/standin_log_reader.h"

#include <stdlib.h>

#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace runner_test {

StandinLog::StandinLog(const std::string& path) : path_(path) {
  DeleteFileA(path_.c_str());
  SetEnvironmentVariableA("MIRVO_STANDIN_LOG", path_.c_str());
}

StandinLog::~StandinLog() {
  EndStartedProcesses();
  SetEnvironmentVariableA("MIRVO_STANDIN_LOG", nullptr);
}

std::vector<StandinEvent> StandinLog::Events() const {
  std::vector<StandinEvent> events;
  std::string bytes;
  if (!test_support::ReadFileBytes(path_, &bytes)) return events;
  size_t at = 0;
  for (;;) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;  // a line still being written
    std::string line = bytes.substr(at, end - at);
    at = end + 2;
    StandinEvent e;
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    size_t t3 = t2 == std::string::npos ? t2 : line.find('\t', t2 + 1);
    if (t3 == std::string::npos) continue;
    e.program = line.substr(0, t1);
    e.event = line.substr(t1 + 1, t2 - t1 - 1);
    e.processId = strtoul(line.substr(t2 + 1, t3 - t2 - 1).c_str(), nullptr, 10);
    e.detail = line.substr(t3 + 1);
    events.push_back(e);
  }
  return events;
}

std::vector<StandinEvent> StandinLog::Events(const char* event) const {
  std::vector<StandinEvent> chosen;
  for (const StandinEvent& e : Events())
    if (e.event == event) chosen.push_back(e);
  return chosen;
}

bool StandinLog::WaitFor(const char* event, size_t count, DWORD timeoutMs) const {
  DWORD start = GetTickCount();
  while (Events(event).size() < count) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

// A logged program that has ended may have left its id to another test's
// program, which stays.
void StandinLog::EndStartedProcesses() const {
  for (const StandinEvent& e : Events("start")) {
    HANDLE process = test_support::OpenProcessRunning(e.processId, e.program.c_str(),
                                                      PROCESS_TERMINATE | SYNCHRONIZE);
    if (process == nullptr) continue;  // already gone
    if (e.program != "MirvoTextViewer.exe") TerminateProcess(process, 0);
    WaitForSingleObject(process, 15000);
    CloseHandle(process);
  }
}

}  // namespace runner_test
