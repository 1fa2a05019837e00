#include "tests/unit/launcher/payload/expanded_tree.h"

#include "launcher/payload/distributive_manifest.h"

namespace remove_tests {

namespace {

void CollectManifest(const DistributiveList& list, const std::string& prefix,
                     std::set<std::string>& out) {
  for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
    out.insert(prefix + node->name);
    if (node->children != nullptr)
      CollectManifest(*node->children, prefix + node->name + "\\", out);
  }
}

struct StopAt {
  int files;
};

BOOL ExpandCallbackStoppingAt(void* context, ExpandProgress* progress) {
  int files = static_cast<StopAt*>(context)->files;
  return files < 0 || progress->filesDone != static_cast<uint32_t>(files);
}

std::string UniqueEventName() {
  static LONG counter = 0;
  return "mirvo_file_in_use_" + std::to_string(GetCurrentProcessId()) + "_" +
         std::to_string(InterlockedIncrement(&counter));
}

std::string HelperPath() { return test_support::BuildPath("tests/unit/launcher/payload/file_holder.exe"); }

}  // namespace

std::string CurrentDirectory() {
  char path[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryA(MAX_PATH, path);
  return n == 0 || n >= MAX_PATH ? std::string() : std::string(path, n);
}

std::set<std::string> ManifestPaths(const DistributiveList& list) {
  std::set<std::string> out;
  CollectManifest(list, "", out);
  return out;
}

HMODULE ExpandedTree::launcher_ = nullptr;

void ExpandedTree::SetUpTestSuite() {
  launcher_ = LoadLibraryExA(test_support::BuildPath(test_support::kStandinLauncher).c_str(),
                             nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

void ExpandedTree::TearDownTestSuite() {
  if (launcher_ != nullptr) FreeLibrary(launcher_);
  launcher_ = nullptr;
}

void ExpandedTree::SetUp() {
  // Without the module every file would fail.
  ASSERT_NE(launcher_, nullptr) << test_support::kStandinLauncher << " not loadable";
  ASSERT_TRUE(test_support::FolderExists(base_.Path()));
  ASSERT_TRUE(BuildDistributiveList(top_, kDistributiveTop, kDistributiveTopCount));
}

bool ExpandedTree::Expand(int stopAtFiles) {
  StopAt stop{stopAtFiles};
  ExpandProgress progress{};
  return ExpandTree(top_, root_.c_str(), launcher_, ExpandCallbackStoppingAt, &stop,
                    &progress) == LauncherError::kNone;
}

std::string ExpandedTree::InRoot(const std::string& relative) {
  return relative.empty() ? "~mirvo.tmp" : "~mirvo.tmp\\" + relative;
}

FileInUse::~FileInUse() {
  if (child_.Handle() != nullptr) {
    TerminateProcess(child_.Handle(), 1);
    child_.Wait(10000);
  }
}

bool FileInUse::Hold(const std::string& path, DWORD lifetimeMs) {
  return StartAndWaitReady("\"" + HelperPath() + "\" hold \"" + path + "\" %EVENT% " +
                           std::to_string(lifetimeMs));
}

bool FileInUse::Share(const std::string& path, DWORD lifetimeMs) {
  return StartAndWaitReady("\"" + HelperPath() + "\" share \"" + path + "\" %EVENT% " +
                           std::to_string(lifetimeMs));
}

bool FileInUse::Run(const std::string& path, DWORD lifetimeMs) {
  if (!CopyFileA(HelperPath().c_str(), path.c_str(), FALSE)) return false;
  return StartAndWaitReady("\"" + path + "\" run %EVENT% " + std::to_string(lifetimeMs));
}

bool FileInUse::Running() const {
  return child_.Handle() != nullptr && WaitForSingleObject(child_.Handle(), 0) == WAIT_TIMEOUT;
}

bool FileInUse::StartAndWaitReady(const std::string& commandLine) {
  std::string eventName = UniqueEventName();
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
  if (ready == nullptr) return false;
  std::string line = commandLine;
  line.replace(line.find("%EVENT%"), 7, eventName);
  bool started = child_.Start(line);
  HANDLE waits[2] = {ready, child_.Handle()};
  // The helper signals once the file is in use, or ends when it cannot.
  bool inUse = started && WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
  CloseHandle(ready);
  return inUse;
}

}  // namespace remove_tests
