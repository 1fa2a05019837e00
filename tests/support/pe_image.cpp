#include "tests/support/pe_image.h"

#include <stddef.h>
#include <string.h>

#include "tests/support/temp_folder.h"

namespace test_support {

bool PeImage::Read(const std::string& path) {
  std::string bytes;
  return ReadFileBytes(path, &bytes) && Parse(bytes);
}

bool PeImage::Parse(const std::string& bytes) {
  bytes_ = bytes;
  nt_ = nullptr;
  sections_.clear();
  if (bytes_.size() < sizeof(IMAGE_DOS_HEADER)) return false;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes_.data());
  const size_t ntAt = static_cast<size_t>(dos->e_lfanew);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || ntAt + sizeof(IMAGE_NT_HEADERS32) > bytes_.size())
    return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes_.data() + ntAt);
  const size_t tableAt =
      ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader;
  const WORD count = nt->FileHeader.NumberOfSections;
  if (nt->Signature != IMAGE_NT_SIGNATURE ||
      tableAt + count * sizeof(IMAGE_SECTION_HEADER) > bytes_.size())
    return false;
  nt_ = nt;
  const auto* table = reinterpret_cast<const IMAGE_SECTION_HEADER*>(bytes_.data() + tableAt);
  sections_.assign(table, table + count);
  return true;
}

std::string PeImage::Name(const IMAGE_SECTION_HEADER& section) {
  return std::string(reinterpret_cast<const char*>(section.Name),
                     strnlen(reinterpret_cast<const char*>(section.Name), 8));
}

size_t PeImage::ChecksumFieldOffset() const {
  return reinterpret_cast<const char*>(&nt_->OptionalHeader.CheckSum) - bytes_.data();
}

const IMAGE_SECTION_HEADER* PeImage::SectionOf(DWORD rva, DWORD size) const {
  for (const IMAGE_SECTION_HEADER& s : sections_)
    if (rva >= s.VirtualAddress && size <= s.Misc.VirtualSize &&
        rva - s.VirtualAddress <= s.Misc.VirtualSize - size)
      return &s;
  return nullptr;
}

long PeImage::FileOffset(DWORD rva, DWORD size) const {
  const IMAGE_SECTION_HEADER* s = SectionOf(rva, size);
  if (s == nullptr || rva - s->VirtualAddress + size > s->SizeOfRawData) return -1;
  const size_t at = s->PointerToRawData + (rva - s->VirtualAddress);
  return at + size <= bytes_.size() ? static_cast<long>(at) : -1;
}

DWORD PeImage::RvaOf(size_t offset) const {
  for (const IMAGE_SECTION_HEADER& s : sections_)
    if (offset >= s.PointerToRawData && offset - s.PointerToRawData < s.SizeOfRawData)
      return s.VirtualAddress + static_cast<DWORD>(offset - s.PointerToRawData);
  return 0;
}

DWORD PeImage::FileDword(long offset) const {
  DWORD value = 0;
  if (offset >= 0 && static_cast<size_t>(offset) + 4 <= bytes_.size())
    memcpy(&value, bytes_.data() + offset, 4);
  return value;
}

bool PeImage::ReadRelocations(std::vector<DWORD>* places, std::string* why) const {
  const IMAGE_DATA_DIRECTORY& dir =
      nt_->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
  const long at = FileOffset(dir.VirtualAddress, dir.Size);
  if (dir.Size == 0 || at < 0) {
    *why = "the directory lies in no section's file bytes";
    return false;
  }
  for (DWORD done = 0; done < dir.Size;) {
    IMAGE_BASE_RELOCATION block;
    if (dir.Size - done < sizeof block) {
      *why = "a block header is cut off";
      return false;
    }
    memcpy(&block, bytes_.data() + at + done, sizeof block);
    if (block.SizeOfBlock < sizeof block || block.SizeOfBlock > dir.Size - done) {
      *why = "a block runs past the directory";
      return false;
    }
    for (DWORD e = sizeof block; e + 2 <= block.SizeOfBlock; e += 2) {
      WORD entry = 0;
      memcpy(&entry, bytes_.data() + at + done + e, 2);
      if (entry >> 12 == IMAGE_REL_BASED_ABSOLUTE) continue;
      if (entry >> 12 != IMAGE_REL_BASED_HIGHLOW) {
        *why = "an entry of type " + std::to_string(entry >> 12);
        return false;
      }
      places->push_back(block.VirtualAddress + (entry & 0xFFF));
    }
    done += block.SizeOfBlock;
  }
  return true;
}

std::pair<long, DWORD> PeImage::Resource(DWORD type, DWORD id) const {
  const IMAGE_DATA_DIRECTORY& dir =
      nt_->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
  const long root = FileOffset(dir.VirtualAddress, sizeof(IMAGE_RESOURCE_DIRECTORY));
  if (root < 0) return {-1, 0};
  // The entry of `wanted` (any: the first) in the directory at `directory`,
  // as the offset it points to from the root, or -1.
  auto entry = [&](long directory, DWORD wanted, bool any) -> long {
    IMAGE_RESOURCE_DIRECTORY header;
    if (static_cast<size_t>(directory) + sizeof header > bytes_.size()) return -1;
    memcpy(&header, bytes_.data() + directory, sizeof header);
    const DWORD count = header.NumberOfNamedEntries + header.NumberOfIdEntries;
    for (DWORD i = 0; i < count; ++i) {
      const long at = directory + static_cast<long>(sizeof header + 8 * i);
      if (any || FileDword(at) == wanted) return root + (FileDword(at + 4) & 0x7FFFFFFF);
    }
    return -1;
  };
  const long names = entry(root, type, false);
  const long languages = names >= 0 ? entry(names, id, false) : -1;
  const long data = languages >= 0 ? entry(languages, 0, true) : -1;
  if (data < 0) return {-1, 0};
  const DWORD size = FileDword(data + 4);
  return {FileOffset(FileDword(data), size), size};
}

}  // namespace test_support
