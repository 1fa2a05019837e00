#include "tests/setup_engine/setup_run.h"

#include <sstream>

#include "tests/support/process_tools.h"

namespace setup_engine_test {

using namespace test_support;

namespace {

const char* const kVariables[] = {"MIRVO_UNATTENDED", "MIRVO_FINISH_OPTIONS", "MIRVO_ENGINE_MODE",
                                  "MIRVO_ENGINE_HOLD", "MIRVO_INSTALL_FOLDER", "MIRVO_STANDIN_LOG"};

}  // namespace

std::string Disk1Path(const std::string& file) {
  return BuildPath("standin-distribution/disk1/" + file);
}

SetupRun::SetupRun()
    : registry_({{HKEY_LOCAL_MACHINE, "Software\\Zorvane Software"},
                 {HKEY_CURRENT_USER, "Software\\Zorvane Software"},
                 {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe"},
                 {HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca"}}),
      installFolder_(work_.Join("Velandrisca")),
      log_(work_.Join("standins.log")) {
  SetVariable("MIRVO_UNATTENDED", "1");
  SetVariable("MIRVO_INSTALL_FOLDER", installFolder_.c_str());
  SetVariable("MIRVO_STANDIN_LOG", log_.c_str());
}

SetupRun::~SetupRun() {
  if (engine_ != nullptr) {
    if (WaitForSingleObject(engine_, 0) == WAIT_TIMEOUT) TerminateProcess(engine_, 1);
    CloseHandle(engine_);
  }
  StopStartedPrograms();
  for (const char* name : kVariables) SetEnvironmentVariableA(name, nullptr);
  HKEY run;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                    KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
    RegDeleteValueA(run, "MirvoRun");
    RegCloseKey(run);
  }
}

void SetupRun::SetVariable(const char* name, const char* value) {
  SetEnvironmentVariableA(name, value);
}

DWORD SetupRun::RunSetupProgram() {
  DWORD code = 0xdeadbeef;
  if (!RunProcess(Disk1Path("SETUP.EXE"), 30000, &code, nullptr)) return 0xdeadbeef;
  return code;
}

bool SetupRun::StartEngine() {
  std::string line = "\"" + Disk1Path("_INST32I.EX_") + "\" \"" + BuildPath("standin-distribution/disk1") + "\"";
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return false;
  CloseHandle(process.hThread);
  engine_ = process.hProcess;
  return true;
}

bool SetupRun::FindEngineByWindow() {
  for (int look = 0; look < 2000; ++look) {
    HWND window = FindWindowA("InstallShield_Win", "Velandrisca 1.4 Setup");
    if (window != nullptr) {
      DWORD id = 0;
      GetWindowThreadProcessId(window, &id);
      engine_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, id);
      return engine_ != nullptr;
    }
    Sleep(10);
  }
  return false;
}

DWORD SetupRun::WaitForEngine() {
  DWORD code = 0xdeadbeef;
  if (engine_ == nullptr || WaitForSingleObject(engine_, 60000) != WAIT_OBJECT_0) return code;
  GetExitCodeProcess(engine_, &code);
  return code;
}

std::vector<std::string> SetupRun::LogLines() const {
  std::string text;
  std::vector<std::string> lines;
  if (!ReadFileBytes(log_, &text)) return lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> SetupRun::LogLinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : LogLines())
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

// The application's stand-ins log "<program>\tstart\t<pid>\t..."; the
// programs the last export started must not outlive the test.
void SetupRun::StopStartedPrograms() {
  for (const std::string& line : LogLines()) {
    size_t tab = line.find("\tstart\t");
    if (tab == std::string::npos) continue;
    DWORD id = strtoul(line.c_str() + tab + 7, nullptr, 10);
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (process == nullptr) continue;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
}

}  // namespace setup_engine_test
