// The detection rule of the README ("Deploying to many machines"), run as it
// is written there: each command of its block started as a deployment tool
// starts it, its exit code and output read, on a machine without Velandrisca,
// with 1.1, with a newer version, and after a whole unattended setup of 1.4.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/registry_fixture.h"
#include "tests/system/unattended/unattended_launch.h"

namespace unattended {
namespace {

using namespace test_support;

constexpr DWORD kSetupTimeout = 60000;
constexpr DWORD kRuleTimeout = 30000;
constexpr char kRuleHeading[] = "### Detection rule";

// The README as the host holds it, read through Z:.
std::string ReadmeText() {
  std::string path = std::string("Z:") + MIRVO_SOURCE_DIR + "/README.md";
  for (char& c : path)
    if (c == '/') c = '\\';
  std::string text;
  ReadFileBytes(path, &text);
  return text;
}

// The lines of the first fenced block under the detection rule's heading.
std::vector<std::string> RuleCommands() {
  std::istringstream in(ReadmeText());
  std::vector<std::string> commands;
  bool inSection = false, inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inSection) {
      inSection = line == kRuleHeading;
      continue;
    }
    if (!inBlock && line.rfind("#", 0) == 0) break;  // the next heading: no block
    if (line.rfind("```", 0) == 0) {
      if (inBlock) break;
      inBlock = true;
      continue;
    }
    if (inBlock && !line.empty()) commands.push_back(line);
  }
  return commands;
}

struct RuleAnswer {
  DWORD exitCode = 0xdeadbeef;
  std::string output;
};

// Starts the command line as it stands (the system finds reg.exe as it does
// for a deployment tool), its output into a file.
RuleAnswer RunRule(const std::string& commandLine, const std::string& outputFile) {
  RuleAnswer answer;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) return answer;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    if (WaitForSingleObject(process.hProcess, kRuleTimeout) == WAIT_OBJECT_0)
      GetExitCodeProcess(process.hProcess, &answer.exitCode);
    else
      TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(output);
  ReadFileBytes(outputFile, &answer.output);
  return answer;
}

// What the rule says of the machine: both commands agree that 1.4 is there,
// the key by its exit code, the uninstall entry by the name it shows.
struct Verdict {
  DWORD keyCode;
  DWORD valueCode;
  bool names14;
};

Verdict AskTheRule(const UnattendedLaunch& run) {
  const std::vector<std::string> commands = RuleCommands();
  Verdict verdict = {0xdeadbeef, 0xdeadbeef, false};
  if (commands.size() != 2) {
    ADD_FAILURE() << "the README's detection rule holds " << commands.size()
                  << " commands, not the key's and the value's";
    return verdict;
  }
  RuleAnswer key = RunRule(commands[0], run.WorkFile("key.txt"));
  RuleAnswer value = RunRule(commands[1], run.WorkFile("value.txt"));
  verdict.keyCode = key.exitCode;
  verdict.valueCode = value.exitCode;
  verdict.names14 = value.output.find("REG_SZ    Velandrisca 1.4") != std::string::npos;
  return verdict;
}

constexpr char kProduct[] = "Software\\Zorvane Software\\Velandrisca";
constexpr char kAppPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Mirvo.Exe";
constexpr char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velandrisca";

TEST(DetectionRule, TheReadmesCommandsSayNotInstalledOnAMachineWithout14) {
  struct Machine {
    const char* name;
    void (*prepare)(const std::string& folder);
  };
  const Machine machines[] = {
      {"no Velandrisca at all", [](const std::string&) {}},
      {"Velandrisca 1.1 in its folder",
       [](const std::string& folder) {
         RegSetString(HKEY_LOCAL_MACHINE, std::string(kProduct) + "\\1.1", "Version", "1.1");
         RegSetString(HKEY_LOCAL_MACHINE, kAppPath, "Path", folder);
       }},
      {"a newer Velandrisca 1.5",
       [](const std::string& folder) {
         RegCreatePath(HKEY_LOCAL_MACHINE, std::string(kProduct) + "\\1.5");
         RegSetString(HKEY_LOCAL_MACHINE, kAppPath, "Path", folder);
         RegSetString(HKEY_LOCAL_MACHINE, kUninstall, "DisplayName", "Velandrisca 1.5");
       }},
  };
  for (const Machine& machine : machines) {
    SCOPED_TRACE(machine.name);
    UnattendedLaunch run;  // the product's keys wiped
    machine.prepare(run.InstallFolder());
    Verdict verdict = AskTheRule(run);
    EXPECT_EQ(verdict.keyCode, 1u) << "the key's command";
    EXPECT_FALSE(verdict.valueCode == 0 && verdict.names14) << "the value's command";
  }
}

TEST(DetectionRule, TheReadmesCommandsSayInstalledAfterAnUnattendedSetup) {
  UnattendedLaunch run;
  ASSERT_TRUE(run.StartWith("/S /LOG={log} -- -s"));
  DWORD exitCode = 0xdeadbeef;
  ASSERT_TRUE(run.WaitForEnd(kSetupTimeout, &exitCode));
  ASSERT_EQ(exitCode, kDone) << FileText(run.LogFile());
  Verdict verdict = AskTheRule(run);
  EXPECT_EQ(verdict.keyCode, 0u) << "the key's command";
  EXPECT_EQ(verdict.valueCode, 0u) << "the value's command";
  EXPECT_TRUE(verdict.names14) << FileText(run.WorkFile("value.txt"));
}

}  // namespace
}  // namespace unattended
