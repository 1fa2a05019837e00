#include "extension/comctl/file_version.h"

#include <stdlib.h>

namespace {

// The version words end 16 bytes into VS_FIXEDFILEINFO (after the signature
// and the structure version); a shorter root value does not hold them.
constexpr UINT kVersionWordsEnd = 16;

// The version resource as GetFileVersionInfo returns it, released on every
// way out.
class VersionBlock {
 public:
  explicit VersionBlock(DWORD size) : data_(static_cast<char*>(malloc(size))) {}
  ~VersionBlock() { free(data_); }
  VersionBlock(const VersionBlock&) = delete;
  VersionBlock& operator=(const VersionBlock&) = delete;

  char* Data() const { return data_; }

 private:
  char* data_;
};

}  // namespace

bool GetFileVersionPair(const char* fileName, FileVersionPair* pair) {
  if (pair == nullptr) return false;
  pair->low = 0;
  pair->high = 0;
  if (fileName == nullptr || fileName[0] == '\0') return false;

  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(fileName, &ignored);
  if (size == 0) return false;

  VersionBlock block(size);
  if (block.Data() == nullptr) return false;
  if (!GetFileVersionInfoA(fileName, 0, size, block.Data())) return false;

  void* root = nullptr;
  UINT rootSize = 0;
  char rootName[] = "\\";
  if (!VerQueryValueA(block.Data(), rootName, &root, &rootSize)) return false;
  if (root == nullptr || rootSize < kVersionWordsEnd) return false;

  const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(root);
  pair->high = info->dwFileVersionMS;
  pair->low = info->dwFileVersionLS;
  return true;
}
