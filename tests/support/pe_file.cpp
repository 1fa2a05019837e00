#include "tests/support/pe_file.h"

#include <ctype.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <utility>

namespace pe_file {
namespace {

class Image {
 public:
  explicit Image(const std::string& bytes) : bytes_(bytes) {
    const auto* dos = At<IMAGE_DOS_HEADER>(0);
    if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    ntOffset_ = dos->e_lfanew;
    nt_ = At<IMAGE_NT_HEADERS32>(ntOffset_);
    if (nt_ == nullptr || nt_->Signature != IMAGE_NT_SIGNATURE ||
        nt_->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
      nt_ = nullptr;
  }
  bool Valid() const { return nt_ != nullptr; }

  const IMAGE_NT_HEADERS32& Headers() const { return *nt_; }

  const IMAGE_DATA_DIRECTORY& Directory(int index) const {
    return nt_->OptionalHeader.DataDirectory[index];
  }

  // File offset of an RVA, or -1 when no section holds it. The section table
  // itself is read only as far as the file goes.
  long Offset(DWORD rva) const {
    long table = SectionTableOffset();
    for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i) {
      const auto* section = At<IMAGE_SECTION_HEADER>(table + i * sizeof(IMAGE_SECTION_HEADER));
      if (section == nullptr) return -1;
      DWORD size = section->Misc.VirtualSize ? section->Misc.VirtualSize : section->SizeOfRawData;
      if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size)
        return static_cast<long>(rva - section->VirtualAddress + section->PointerToRawData);
    }
    return -1;
  }

  template <typename T>
  const T* AtRva(DWORD rva) const {
    long offset = Offset(rva);
    return offset < 0 ? nullptr : At<T>(offset);
  }

  // The file's bytes of each section: (offset, size), as far as the file goes.
  std::vector<std::pair<long, long>> SectionBytes() const {
    std::vector<std::pair<long, long>> found;
    long table = SectionTableOffset();
    for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i) {
      const auto* section = At<IMAGE_SECTION_HEADER>(table + i * sizeof(IMAGE_SECTION_HEADER));
      if (section == nullptr) break;
      const long begin = static_cast<long>(section->PointerToRawData);
      if (begin < 0 || static_cast<size_t>(begin) >= bytes_.size()) continue;
      const long size = static_cast<long>(section->SizeOfRawData);
      found.push_back({begin, std::min<long>(size, static_cast<long>(bytes_.size()) - begin)});
    }
    return found;
  }

  template <typename T>
  const T* AtOffset(long offset) const {
    return At<T>(offset);
  }

  std::string StringAt(DWORD rva) const {
    long offset = Offset(rva);
    if (offset < 0) return {};
    size_t end = bytes_.find('\0', offset);
    if (end == std::string::npos) return {};
    return bytes_.substr(offset, end - offset);
  }

 private:
  // Where IMAGE_FIRST_SECTION would point, as an offset, so that a header
  // size from a damaged file is checked before anything is read there.
  long SectionTableOffset() const {
    return ntOffset_ + static_cast<long>(offsetof(IMAGE_NT_HEADERS32, OptionalHeader)) +
           nt_->FileHeader.SizeOfOptionalHeader;
  }

  template <typename T>
  const T* At(long offset) const {
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(T) > bytes_.size()) return nullptr;
    return reinterpret_cast<const T*>(bytes_.data() + offset);
  }

  const std::string& bytes_;
  long ntOffset_ = 0;
  const IMAGE_NT_HEADERS32* nt_ = nullptr;
};

}  // namespace

bool ReadImageKind(const std::string& bytes, ImageKind* kind) {
  Image image(bytes);
  if (!image.Valid()) return false;
  kind->machine = image.Headers().FileHeader.Machine;
  kind->subsystem = image.Headers().OptionalHeader.Subsystem;
  return true;
}

bool ReadExports(const std::string& bytes, Exports* exports) {
  Image image(bytes);
  if (!image.Valid()) return false;
  const auto& dir = image.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
  const auto* table = image.AtRva<IMAGE_EXPORT_DIRECTORY>(dir.VirtualAddress);
  if (dir.VirtualAddress == 0 || table == nullptr) return false;
  exports->libraryName = image.StringAt(table->Name);
  exports->ordinalBase = table->Base;
  exports->functionCount = table->NumberOfFunctions;
  for (DWORD i = 0; i < table->NumberOfFunctions; ++i) {
    const DWORD* rva = image.AtRva<DWORD>(table->AddressOfFunctions + 4 * i);
    if (rva == nullptr) return false;
    exports->functionRvas.push_back(*rva);
  }
  for (DWORD i = 0; i < table->NumberOfNames; ++i) {
    const DWORD* nameRva = image.AtRva<DWORD>(table->AddressOfNames + 4 * i);
    const WORD* index = image.AtRva<WORD>(table->AddressOfNameOrdinals + 2 * i);
    if (nameRva == nullptr || index == nullptr) return false;
    exports->names.push_back({image.StringAt(*nameRva), table->Base + *index});
  }
  return true;
}

bool ReadImportedLibraries(const std::string& bytes, std::vector<std::string>* libraries) {
  Image image(bytes);
  if (!image.Valid()) return false;
  const auto& dir = image.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
  if (dir.VirtualAddress == 0) return true;
  for (DWORD rva = dir.VirtualAddress;; rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* entry = image.AtRva<IMAGE_IMPORT_DESCRIPTOR>(rva);
    if (entry == nullptr) return false;
    if (entry->Name == 0) return true;
    libraries->push_back(image.StringAt(entry->Name));
  }
}

namespace {

bool NamesALibrary(const std::string& name) {
  if (name.size() < 5 || name.size() > MAX_PATH) return false;
  for (char c : name)
    if (!isprint(static_cast<unsigned char>(c))) return false;
  return lstrcmpiA(name.c_str() + name.size() - 4, ".dll") == 0;
}

// A delay-load descriptor as the linkers write it: addresses, not pointers
// (attribute 1), every table inside the image, no time stamp, and the name
// of a library.
bool LooksLikeDelayDescriptor(const Image& image, const IMAGE_DELAYLOAD_DESCRIPTOR& entry) {
  auto mapped = [&](DWORD rva) { return rva != 0 && image.Offset(rva) >= 0; };
  auto absentOrMapped = [&](DWORD rva) { return rva == 0 || image.Offset(rva) >= 0; };
  return entry.Attributes.AllAttributes == 1 && entry.TimeDateStamp == 0 &&
         mapped(entry.DllNameRVA) && mapped(entry.ModuleHandleRVA) &&
         mapped(entry.ImportAddressTableRVA) && mapped(entry.ImportNameTableRVA) &&
         absentOrMapped(entry.BoundImportAddressTableRVA) &&
         absentOrMapped(entry.UnloadInformationTableRVA) &&
         NamesALibrary(image.StringAt(entry.DllNameRVA));
}

}  // namespace

bool ReadDelayImportedLibraries(const std::string& bytes, std::vector<std::string>* libraries) {
  Image image(bytes);
  if (!image.Valid()) return false;
  auto add = [&](const std::string& name) {
    if (std::find(libraries->begin(), libraries->end(), name) == libraries->end())
      libraries->push_back(name);
  };
  const auto& dir = image.Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT);
  for (DWORD rva = dir.VirtualAddress; rva != 0; rva += sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) {
    const auto* entry = image.AtRva<IMAGE_DELAYLOAD_DESCRIPTOR>(rva);
    if (entry == nullptr) return false;
    if (entry->DllNameRVA == 0) break;
    add(image.StringAt(entry->DllNameRVA));
  }
  // GNU ld leaves the directory empty for the delay-load libraries of
  // dlltool, whose descriptors it places among the code: they are found by
  // their shape.
  for (const auto& section : image.SectionBytes()) {
    for (long offset = section.first;
         offset + static_cast<long>(sizeof(IMAGE_DELAYLOAD_DESCRIPTOR)) <= section.first + section.second;
         offset += 4) {
      const auto* entry = image.AtOffset<IMAGE_DELAYLOAD_DESCRIPTOR>(offset);
      if (entry != nullptr && LooksLikeDelayDescriptor(image, *entry))
        add(image.StringAt(entry->DllNameRVA));
    }
  }
  return true;
}

}  // namespace pe_file
