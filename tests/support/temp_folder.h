#pragma once
// A folder of the test's own, removed with everything in it at the end.
#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace test_support {

class TempFolder {
 public:
  // Creates a new, empty folder under base (default: the Windows temp folder).
  explicit TempFolder(const char* base = nullptr);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Join(const std::string& relative) const { return path_ + "\\" + relative; }

 private:
  std::string path_;
};

// Deletes a folder tree (read-only files included). True when it is gone. A
// link in it, or the path itself when it is one, is removed as a link: what
// it points to is not the tree's and is left alone. A file at the path goes
// as well, so a fixture that clears a folder's place always finds it free.
bool RemoveFolderTree(const std::string& path);

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool ReadFileBytes(const std::string& path, std::string* bytes);

// Every file and folder below folder, relative to it ("disk1", "disk1\os.dat").
// A link is listed, never walked: what it points to is not the tree's.
std::set<std::string> TreeBelow(const std::string& folder);

// The names beside a folder that start with its own name and ".~mirvo": the
// folder a layout is written into before it is put in place whole.
std::vector<std::string> StagingBeside(const std::string& folder);

}  // namespace test_support
