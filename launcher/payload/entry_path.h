#pragma once
// The path of one tree entry: a folder path, a backslash and the entry's
// name, in a buffer of the folder's length plus room for any manifest name.
#include <stddef.h>

class EntryPath {
 public:
  explicit EntryPath(const char* folderPath);
  ~EntryPath();
  EntryPath(const EntryPath&) = delete;
  EntryPath& operator=(const EntryPath&) = delete;

  // False when the buffer could not be allocated.
  bool Valid() const { return text_ != nullptr; }
  // The folder path followed by name (names are at most 15 characters).
  const char* With(const char* name);

 private:
  char* text_ = nullptr;
  size_t size_ = 0;
  size_t nameAt_ = 0;
};
