#pragma once
// The engine's temporary support folder: the setup's support files
// (VlInst.dll and 40comupd.exe, from _sys1.cab) live there while it runs.
#include <windows.h>

class SupportFolder {
 public:
  SupportFolder() = default;
  ~SupportFolder() { Remove(); }
  SupportFolder(const SupportFolder&) = delete;
  SupportFolder& operator=(const SupportFolder&) = delete;

  // A new, empty folder under the user's temporary folder.
  bool Create();
  // Deletes the files in it (one level) and the folder. True when gone.
  bool Remove();
  const char* Path() const { return path_; }

 private:
  char path_[MAX_PATH] = {};
};
