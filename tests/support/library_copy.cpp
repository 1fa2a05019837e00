#include "tests/support/library_copy.h"

#include <windows.h>
#include <stddef.h>

#include "tests/support/temp_folder.h"

namespace test_support {

bool WriteLibraryCopy(const std::string& image, const std::string& copy) {
  std::string bytes;
  if (!ReadFileBytes(image, &bytes) || bytes.size() < sizeof(IMAGE_DOS_HEADER)) return false;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  const size_t ntAt = static_cast<size_t>(dos->e_lfanew);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || ntAt + sizeof(IMAGE_NT_HEADERS32) > bytes.size())
    return false;
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(&bytes[ntAt]);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  nt->FileHeader.Characteristics |= IMAGE_FILE_DLL;
  return WriteFileBytes(copy, bytes);
}

}  // namespace test_support
