#pragma once
// A real expansion to remove: the launcher's own manifest and embedded files
// (read from the built MirvoDst.exe as a data file), written into
// <test folder>\~mirvo.tmp.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "launcher/payload/distributive.h"
#include "launcher/payload/expand_tree.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace remove_tests {

// Everything below folder (files and folders), as paths relative to it.
inline std::set<std::string> Remaining(const std::string& folder) {
  return test_support::TreeBelow(folder);
}

// Every path the expansion of the whole tree writes, relative to the root.
std::set<std::string> ManifestPaths(const DistributiveList& list);

class ExpandedTree : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Expands the whole tree, or stops once stopAtFiles files are written
  // (the callback interrupts before the next step). True when it completed.
  bool Expand(int stopAtFiles = -1);

  // "~mirvo.tmp\<relative>" as seen from the test folder.
  static std::string InRoot(const std::string& relative);

  test_support::TempFolder base_;
  std::string root_ = base_.Join("~mirvo.tmp");
  DistributiveList top_;

 private:
  static HMODULE launcher_;
};

// The process's current directory ("" when it cannot be read).
std::string CurrentDirectory();

// An expanded tree for cases that move the current directory: it is put back
// at the end of each case.
class ExpandedTreeRestoringDirectory : public ExpandedTree {
 protected:
  void SetUp() override {
    ExpandedTree::SetUp();
    saved_ = CurrentDirectory();
  }
  void TearDown() override { SetCurrentDirectoryA(saved_.c_str()); }

 private:
  std::string saved_;
};

// A helper process that keeps a file in use:
//   Hold: opens the file without delete sharing (DeleteFile: sharing violation)
//   Share: opens it with delete sharing (DeleteFile succeeds, but the name
//          stays, and its folder is not empty, until the helper ends)
//   Run:  the file is a copy of the helper and runs (DeleteFile: access denied)
// for lifetimeMs, then ends. Ended (and waited for) when this goes.
class FileInUse {
 public:
  FileInUse() = default;
  ~FileInUse();
  FileInUse(const FileInUse&) = delete;
  FileInUse& operator=(const FileInUse&) = delete;

  bool Hold(const std::string& path, DWORD lifetimeMs);
  bool Share(const std::string& path, DWORD lifetimeMs);
  bool Run(const std::string& path, DWORD lifetimeMs);
  // True while the helper still runs.
  bool Running() const;

 private:
  bool StartAndWaitReady(const std::string& commandLine);

  test_support::ChildProcess child_;
};

}  // namespace remove_tests
