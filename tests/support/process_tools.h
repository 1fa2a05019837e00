#pragma once
// Starting programs from tests and finding the build's own files.
#include <windows.h>

#include <string>
#include <vector>

namespace test_support {

// Windows path of a file in the build folder, for example
// BuildPath("dist/VlInst.dll"). The build folder is reached through Wine's
// Z: drive (the host's root).
std::string BuildPath(const std::string& relative);

// The launcher the tests run and read, in the build folder: packed with the
// stand-in distribution that their expectations are worked out for, whatever
// the build's own dist\MirvoDst.exe carries (launcher/CMakeLists.txt).
constexpr const char kStandinLauncher[] = "standin-launcher\\MirvoDst.exe";

// Folder of the running test program, without a trailing backslash.
std::string ModuleFolder();

// Starts a command line and waits up to timeoutMs. False when it could not
// start or did not end in time (it is then terminated).
bool RunProcess(const std::string& commandLine, DWORD timeoutMs, DWORD* exitCode,
                const char* currentFolder = nullptr);

// A started process that is terminated if still running when this ends.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::string& commandLine, const char* currentFolder = nullptr);
  // Waits for the end; false on time-out. exitCode may be null.
  bool Wait(DWORD timeoutMs, DWORD* exitCode = nullptr);
  HANDLE Handle() const { return process_; }
  DWORD Id() const { return id_; }
  // The process's first thread, whose queue takes posted messages.
  DWORD ThreadId() const { return threadId_; }

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  DWORD threadId_ = 0;
};

std::string GetEnv(const char* name);

// Process ids are handed out again once a process has ended (Wine does so
// after a few hundred ends, which a loaded machine reaches within seconds),
// so an id read from a log may by now belong to another test program. The
// process processId opened with `access`, only while its image is a file
// named `program` (any letter case), and held by the handle it was checked
// through; null when it has ended or is another program.
HANDLE OpenProcessRunning(DWORD processId, const char* program, DWORD access);

// The full paths of the images of the processes now running from folder or
// a folder below it (a setup program left running by a case that failed).
std::vector<std::string> ProcessesRunningFrom(const std::string& folder);
// Ends them, each waited for up to timeoutMs, so that the next case finds
// the folder free; returns what it ended.
std::vector<std::string> EndProcessesRunningFrom(const std::string& folder,
                                                 DWORD timeoutMs = 15000);

}  // namespace test_support
