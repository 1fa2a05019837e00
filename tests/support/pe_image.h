#pragma once
// A PE32 file as the tests read it: its bytes, headers and section table,
// where an RVA lies in the file, its base relocations and its resources.
// Every read is checked against the file's size.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace test_support {

class PeImage {
 public:
  // False when the file cannot be read or holds no PE32 headers and table.
  bool Read(const std::string& path);
  bool Parse(const std::string& bytes);

  const std::string& Bytes() const { return bytes_; }
  const IMAGE_NT_HEADERS32& Headers() const { return *nt_; }
  const std::vector<IMAGE_SECTION_HEADER>& Sections() const { return sections_; }
  static std::string Name(const IMAGE_SECTION_HEADER& section);
  // The file offset of the header's CheckSum field.
  size_t ChecksumFieldOffset() const;

  // The section whose memory holds [rva, rva + size), or null.
  const IMAGE_SECTION_HEADER* SectionOf(DWORD rva, DWORD size) const;
  // The file's bytes of [rva, rva + size) inside a section's raw data, or -1.
  long FileOffset(DWORD rva, DWORD size) const;
  // The RVA of a file offset inside a section's raw data, or 0.
  DWORD RvaOf(size_t offset) const;
  DWORD FileDword(long offset) const;

  // The RVAs the base-relocation blocks name, as the loader walks them: false
  // (with why) when a block does not fit the directory or the file, or an
  // entry is of a type other than HIGHLOW.
  bool ReadRelocations(std::vector<DWORD>* places, std::string* why) const;
  // File offset and size of resource type/id (its first language), or {-1, 0}.
  std::pair<long, DWORD> Resource(DWORD type, DWORD id) const;

 private:
  std::string bytes_;
  const IMAGE_NT_HEADERS32* nt_ = nullptr;
  std::vector<IMAGE_SECTION_HEADER> sections_;
};

}  // namespace test_support
