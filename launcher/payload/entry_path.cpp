#include "launcher/payload/entry_path.h"

#include <new>
#include <string.h>

#include "common/bounded_text.h"

namespace {
// Room after the folder path for a backslash, a name of at most 15
// characters and the terminator.
constexpr size_t kNameRoom = 32;
}  // namespace

EntryPath::EntryPath(const char* folderPath) {
  size_t length = strlen(folderPath);
  size_ = length + kNameRoom;
  text_ = new (std::nothrow) char[size_];
  if (text_ == nullptr) return;
  BoundedCopy(text_, size_, folderPath);
  BoundedAppend(text_, size_, "\\");
  nameAt_ = length + 1;
}

EntryPath::~EntryPath() { delete[] text_; }

const char* EntryPath::With(const char* name) {
  BoundedCopy(text_ + nameAt_, size_ - nameAt_, name);
  return text_;
}
