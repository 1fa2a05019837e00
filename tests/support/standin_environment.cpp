#include "tests/support/standin_environment.h"

#include <stdlib.h>

#include <sstream>

#include "common/setup_environment.h"
#include "tests/support/process_tools.h"

namespace test_support {

namespace {

// Every variable a stand-in reads, unset at the end whoever set it, and
// with them every variable a launcher hands its setup.
const char* const kStandinVariables[] = {
    "MIRVO_ENGINE_DEFAULTS",  "MIRVO_FINISH_OPTIONS",   "MIRVO_ENGINE_MODE",
    "MIRVO_ENGINE_HOLD",      "MIRVO_ENGINE_KEEP_OPEN", "MIRVO_ENGINE_EXIT_CODE",
    "MIRVO_INSTALL_FOLDER",   "MIRVO_STANDIN_LOG"};

}  // namespace

StandinEnvironment::StandinEnvironment()
    : registry_({{HKEY_LOCAL_MACHINE, "Software\\Zorvane Software"},
                 {HKEY_CURRENT_USER, "Software\\Zorvane Software"},
                 {HKEY_LOCAL_MACHINE,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe"},
                 {HKEY_LOCAL_MACHINE,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca"}}),
      installFolder_(installBase_.Join("Velandrisca")),
      log_(work_.Join("standins.log")) {
  SetVariable("MIRVO_ENGINE_DEFAULTS", "1");
  SetVariable("MIRVO_INSTALL_FOLDER", installFolder_.c_str());
  SetVariable("MIRVO_STANDIN_LOG", log_.c_str());
}

StandinEnvironment::~StandinEnvironment() { End(); }

bool StandinEnvironment::PlantInstallation11() const {
  return (CreateDirectoryA(installFolder_.c_str(), nullptr) ||
          GetLastError() == ERROR_ALREADY_EXISTS) &&
         RegSetString(HKEY_LOCAL_MACHINE, "Software\\Zorvane Software\\Velandrisca\\1.1",
                      "Version", "1.1") &&
         RegSetString(HKEY_LOCAL_MACHINE,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe",
                      "Path", installFolder_);
}

bool StandinEnvironment::PlantUserSettings11() const {
  return RegSetString(HKEY_CURRENT_USER, "Software\\Zorvane Software\\Velandrisca 1.1\\General",
                      "Language", "de");
}

void StandinEnvironment::SetVariable(const char* name, const char* value) {
  SetEnvironmentVariableA(name, value);
}

void StandinEnvironment::End() {
  if (ended_) return;
  ended_ = true;
  StopStartedPrograms();
  for (const char* name : kStandinVariables) SetEnvironmentVariableA(name, nullptr);
  for (const char* name : kSetupEnvironmentVariables) SetEnvironmentVariableA(name, nullptr);
  HKEY run;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
    RegDeleteValueA(run, "MirvoRun");
    RegCloseKey(run);
  }
}

std::vector<std::string> StandinEnvironment::LogLines() const {
  std::string text;
  std::vector<std::string> lines;
  if (!ReadFileBytes(log_, &text)) return lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> StandinEnvironment::LogLinesStartingWith(
    const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : LogLines())
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

bool StandinEnvironment::WaitForLogLine(const std::string& prefix, DWORD timeoutMs) const {
  DWORD start = GetTickCount();
  while (LogLinesStartingWith(prefix).empty()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
  return true;
}

// The application's stand-ins log "<program>\tstart\t<pid>\t..."; what the
// last export started must not outlive the test. A logged program that has
// ended may have left its id to another test's program, which stays.
void StandinEnvironment::StopStartedPrograms() {
  for (const std::string& line : LogLines()) {
    size_t tab = line.find("\tstart\t");
    if (tab == std::string::npos) continue;
    DWORD id = strtoul(line.c_str() + tab + 7, nullptr, 10);
    HANDLE process = OpenProcessRunning(id, line.substr(0, tab).c_str(), PROCESS_TERMINATE);
    if (process == nullptr) continue;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
}

}  // namespace test_support
