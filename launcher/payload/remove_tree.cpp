#include "launcher/payload/remove_tree.h"

#include <windows.h>

#include <string.h>

#include "common/ascii_name.h"
#include "common/bounded_text.h"
#include "launcher/payload/entry_path.h"

namespace {

// InstallShield's self-deleting helper is still running for a moment after
// the setup program returns; while its image is mapped, deleting it is
// refused with access denied.
constexpr const char kSelfDeleterName[] = "_isdel.exe";
constexpr int kSelfDeleterRetries = 10;
constexpr DWORD kSelfDeleterRetryDelayMs = 1000;

// A scanner's or an indexer's hold on a file it has just seen written lasts
// a moment; a hold that outlasts this is not one.
constexpr DWORD kInUseRetryBudgetMs = 3000;
constexpr DWORD kInUseRetryPauseMs = 100;

// The retries of one removal, which share one budget, and their log.
class Retries {
 public:
  explicit Retries(const StepLog* log) : log_(log) {}
  Retries(const Retries&) = delete;
  Retries& operator=(const Retries&) = delete;

  // Waits before the next attempt; false once the budget is spent.
  bool Pause() {
    if (spentMs_ >= kInUseRetryBudgetMs) return false;
    Sleep(kInUseRetryPauseMs);
    spentMs_ += kInUseRetryPauseMs;
    return true;
  }
  bool Spent() const { return spentMs_ >= kInUseRetryBudgetMs; }

  // One line per entry tried again, once its retries are over: what the
  // first attempt met, and whether a retry removed it.
  void Report(const char* path, DWORD firstError, bool removed) const {
    if (log_ == nullptr) return;
    const char* met = firstError == ERROR_DIR_NOT_EMPTY ? "was not empty" : "was in use";
    log_->WriteFormat("cleanup", "%s %s (error %lu); %s", path, met, firstError,
                      removed ? "removed on a retry" : "it stays after the retries");
  }

 private:
  const StepLog* log_;
  DWORD spentMs_ = 0;
};

// A refusal that a program holding the entry for a moment causes.
bool HeldForAMoment(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

bool RetrySelfDeleter(const char* filePath) {
  for (int attempt = 0; attempt < kSelfDeleterRetries; ++attempt) {
    Sleep(kSelfDeleterRetryDelayMs);
    if (DeleteFileA(filePath)) return true;
  }
  return false;
}

bool DeleteTreeFile(const DistributiveNode& node, const char* filePath, Retries& retries) {
  if (DeleteFileA(filePath)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && EqualIgnoringAsciiCase(node.name, kSelfDeleterName)) {
    const bool removed = RetrySelfDeleter(filePath);
    retries.Report(filePath, error, removed);
    return removed;
  }
  if (!HeldForAMoment(error) || retries.Spent()) return false;
  bool removed = false;
  while (!removed && retries.Pause()) {
    removed = DeleteFileA(filePath) != FALSE;
    // Gone meanwhile, or refused for good: no more attempts.
    if (!removed && !HeldForAMoment(GetLastError())) break;
  }
  retries.Report(filePath, error, removed);
  return removed;
}

// A folder that is the process's current directory cannot be removed.
void LeaveIfCurrent(const char* folderPath) {
  char current[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, current);
  if (length == 0 || length >= MAX_PATH) return;
  if (EqualIgnoringAsciiCase(current, folderPath)) SetCurrentDirectoryA("..");
}

// The folder, once all it held is gone. A folder that is not yet empty
// then holds a file deleted while another program has it open.
bool RemoveTreeFolder(const char* folderPath, Retries& retries) {
  LeaveIfCurrent(folderPath);
  if (RemoveDirectoryA(folderPath)) return true;
  const DWORD error = GetLastError();
  if ((error != ERROR_DIR_NOT_EMPTY && !HeldForAMoment(error)) || retries.Spent()) return false;
  bool removed = false;
  while (!removed && retries.Pause()) removed = RemoveDirectoryA(folderPath) != FALSE;
  retries.Report(folderPath, error, removed);
  return removed;
}

bool RemoveTreeWith(const DistributiveList& list, const char* folderPath, Retries& retries) {
  bool allFilesDeleted = true;
  bool allFoldersRemoved = true;
  {
    EntryPath path(folderPath);
    if (!path.Valid()) return false;
    for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
      const char* entryPath = path.With(node->name);
      if (node->children != nullptr) {
        // A subfolder left behind shows itself when this folder cannot go.
        if (!RemoveTreeWith(*node->children, entryPath, retries)) allFoldersRemoved = false;
      } else if (!DeleteTreeFile(*node, entryPath, retries)) {
        allFilesDeleted = false;
      }
    }
  }
  if (!allFilesDeleted) return false;
  // With a subfolder left behind the folder is tried once, never again: it
  // is not empty, and waiting would not make it so.
  if (!allFoldersRemoved) {
    LeaveIfCurrent(folderPath);
    return RemoveDirectoryA(folderPath) != FALSE;
  }
  return RemoveTreeFolder(folderPath, retries);
}

}  // namespace

bool RemoveTree(const DistributiveList& list, const char* folderPath, const StepLog* log) {
  Retries retries(log);
  return RemoveTreeWith(list, folderPath, retries);
}
