#include "tests/standins/setup_engine/setup_run.h"

#include "tests/support/process_tools.h"

namespace setup_engine_test {

using namespace test_support;

std::string Disk1Path(const std::string& file) {
  return BuildPath("standin-distribution/disk1/" + file);
}

SetupRun::~SetupRun() {
  if (engine_ != nullptr) {
    if (WaitForSingleObject(engine_, 0) == WAIT_TIMEOUT) TerminateProcess(engine_, 1);
    CloseHandle(engine_);
  }
  End();
}

DWORD SetupRun::RunSetupProgram(const std::string& arguments) {
  DWORD code = 0xdeadbeef;
  std::string line = Disk1Path("SETUP.EXE") + (arguments.empty() ? "" : " " + arguments);
  if (!RunProcess(line, 30000, &code, nullptr)) return 0xdeadbeef;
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

}  // namespace setup_engine_test
