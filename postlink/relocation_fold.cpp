#include "postlink/relocation_fold.h"

#include <algorithm>
#include <vector>

#include "postlink/pe_headers.h"
#include "postlink/relocation_blocks.h"

namespace {

constexpr char kRelocationSection[] = ".reloc";

uint64_t AlignUp(uint64_t value, uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

StepResult LeftAsItIs(const std::string& why) {
  return {StepOutcome::kLeftAsItIs, "relocations: " + why + ", left as they are"};
}

// Where the relocations will lie: the section, the first byte behind its
// used part (rounded to 4, as the blocks are read as 32-bit words), and its
// size in the file afterwards.
struct Place {
  const SectionHeader* section = nullptr;
  uint32_t start = 0;    // from the section's start
  uint32_t rawSize = 0;  // SizeOfRawData with the blocks inside
};

bool IsZero(const ImageBytes& bytes, uint64_t offset, uint64_t count) {
  return std::all_of(bytes.begin() + offset, bytes.begin() + offset + count,
                     [](unsigned char b) { return b == 0; });
}

// The bytes of the file a section may use: up to the end of its last file
// page, but not into the next section's bytes nor past the file. GNU ld
// leaves the resources' SizeOfRawData unrounded, so their last page's end
// lies past it.
uint64_t LastPageEnd(const ImageBytes& bytes, const PeHeaders& headers,
                     const SectionHeader& section) {
  uint64_t end = AlignUp(uint64_t{section.rawOffset} + section.rawSize, headers.fileAlignment);
  for (const SectionHeader& other : headers.sections)
    if (other.rawSize != 0 && other.rawOffset > section.rawOffset)
      end = std::min<uint64_t>(end, other.rawOffset);
  return std::min<uint64_t>(end, bytes.size());
}

// The first read-only section, in the table's order, whose last file page
// has `size` unused bytes behind its VirtualSize, inside its own address
// range (below the next section's).
Place FindRoom(const ImageBytes& bytes, const PeHeaders& headers, const SectionHeader& relocation,
               uint32_t size) {
  for (const SectionHeader& section : headers.sections) {
    if (&section == &relocation || section.rawSize == 0 || section.virtualSize == 0 ||
        (section.characteristics & pe32::kMemoryWrite) != 0 ||
        section.virtualSize > section.rawSize)
      continue;
    const uint64_t start = AlignUp(section.virtualSize, 4);
    const uint64_t pageEnd = LastPageEnd(bytes, headers, section) - section.rawOffset;
    if (start + size > pageEnd) continue;
    uint64_t next = UINT64_MAX;
    for (const SectionHeader& other : headers.sections)
      if (other.virtualAddress > section.virtualAddress)
        next = std::min<uint64_t>(next, other.virtualAddress);
    if (section.virtualAddress + AlignUp(start + size, headers.sectionAlignment) > next) continue;
    // The padding is zeroes; anything else there is somebody's.
    if (!IsZero(bytes, uint64_t{section.rawOffset} + section.virtualSize,
                pageEnd - section.virtualSize))
      continue;
    const uint32_t rawSize =
        start + size <= section.rawSize ? section.rawSize : static_cast<uint32_t>(pageEnd);
    return {&section, static_cast<uint32_t>(start), rawSize};
  }
  return {};
}

// Why the image's layout is not the one the fold knows, or empty when it is:
// .reloc last in the table, in memory and in the file, the file ending with
// it, no other directory inside it, and no symbol table behind it.
std::string UnfoldableLayout(const ImageBytes& bytes, const PeHeaders& headers,
                             const SectionHeader& relocation, const DataDirectory& directory) {
  if (directory.virtualAddress == 0 || directory.size == 0)
    return "the base-relocation directory is empty";
  if (directory.virtualAddress < relocation.virtualAddress ||
      uint64_t{directory.virtualAddress} + directory.size >
          uint64_t{relocation.virtualAddress} +
              std::min(relocation.virtualSize, relocation.rawSize))
    return "the base-relocation directory lies outside .reloc";
  if (uint64_t{relocation.rawOffset} + relocation.rawSize != bytes.size())
    return "bytes follow .reloc in the file (a signature or appended data)";
  if (headers.Directory(bytes, pe32::kCertificateDirectory).size != 0) return "the image is signed";
  if (headers.symbolTable != 0) return "the image carries a COFF symbol table";
  for (const SectionHeader& section : headers.sections) {
    if (&section == &relocation) continue;
    if (section.virtualAddress >= relocation.virtualAddress ||
        (section.rawSize != 0 && section.rawOffset + section.rawSize > relocation.rawOffset))
      return "the section " + section.name + " lies behind .reloc";
  }
  for (uint32_t i = 0; i < headers.directoryCount; ++i) {
    const DataDirectory other = headers.Directory(bytes, i);
    if (i == pe32::kBaseRelocationDirectory || other.size == 0) continue;
    if (other.virtualAddress >= relocation.virtualAddress &&
        other.virtualAddress - relocation.virtualAddress < relocation.virtualSize)
      return "data directory " + std::to_string(i) + " lies in .reloc";
  }
  return {};
}

}  // namespace

StepResult FoldRelocations(ImageBytes* bytes) {
  PeHeaders headers;
  std::string why;
  switch (ReadPeHeaders(*bytes, &headers, &why)) {
    case HeadersOutcome::kPe32: break;
    case HeadersOutcome::kNotPe: return LeftAsItIs("not a PE image");
    case HeadersOutcome::kNotPe32: return LeftAsItIs("not a PE32 image");
    case HeadersOutcome::kMalformed: return {StepOutcome::kMalformed, why};
  }
  if (headers.sections.empty() || headers.sections.back().name != kRelocationSection)
    return LeftAsItIs("no .reloc section last in the image");
  const SectionHeader& relocation = headers.sections.back();
  const DataDirectory directory = headers.Directory(*bytes, pe32::kBaseRelocationDirectory);
  why = UnfoldableLayout(*bytes, headers, relocation, directory);
  if (!why.empty()) return LeftAsItIs(why);

  const uint32_t from = relocation.rawOffset + (directory.virtualAddress - relocation.virtualAddress);
  std::vector<RelocationEntry> entries;
  if (!ReadRelocationBlocks(*bytes, from, directory.size, &entries, &why))
    return {StepOutcome::kMalformed, why};

  const Place place = FindRoom(*bytes, headers, relocation, directory.size);
  if (place.section == nullptr)
    return LeftAsItIs("no read-only section has " + std::to_string(directory.size) +
                      " bytes free in its last page");
  const SectionHeader& host = *place.section;

  // The blocks, the directory and the host's size.
  std::copy(bytes->begin() + from, bytes->begin() + from + directory.size,
            bytes->begin() + host.rawOffset + place.start);
  WriteU32(bytes, headers.DirectoryOffset(pe32::kBaseRelocationDirectory),
           host.virtualAddress + place.start);
  WriteU32(bytes, host.headerOffset + 8, place.start + directory.size);
  WriteU32(bytes, host.headerOffset + 16, place.rawSize);

  // .reloc's header, its page of memory and its bytes of the file.
  std::fill(bytes->begin() + relocation.headerOffset,
            bytes->begin() + relocation.headerOffset + pe32::kSectionHeaderSize, 0);
  WriteU16(bytes, headers.fileHeader + 2, static_cast<uint32_t>(headers.sections.size() - 1));
  uint32_t sizeOfHeaders = 0, initialized = 0;
  ReadU32(*bytes, headers.optionalHeader + pe32::kSizeOfHeaders, &sizeOfHeaders);
  uint64_t imageEnd = AlignUp(sizeOfHeaders, headers.sectionAlignment);
  uint64_t fileEnd = sizeOfHeaders;
  for (const SectionHeader& section : headers.sections) {
    if (&section == &relocation) continue;
    const bool isHost = &section == &host;
    const uint32_t virtualSize = isHost ? place.start + directory.size : section.virtualSize;
    const uint32_t rawSize = isHost ? place.rawSize : section.rawSize;
    imageEnd = std::max(imageEnd, AlignUp(uint64_t{section.virtualAddress} +
                                              std::max(virtualSize, rawSize),
                                          headers.sectionAlignment));
    if (rawSize != 0) fileEnd = std::max<uint64_t>(fileEnd, uint64_t{section.rawOffset} + rawSize);
  }
  // Headers that claim more than the file before .reloc do not grow it.
  fileEnd = std::min<uint64_t>(fileEnd, relocation.rawOffset);
  WriteU32(bytes, headers.optionalHeader + pe32::kSizeOfImage, static_cast<uint32_t>(imageEnd));
  ReadU32(*bytes, headers.optionalHeader + pe32::kSizeOfInitializedData, &initialized);
  WriteU32(bytes, headers.optionalHeader + pe32::kSizeOfInitializedData,
           initialized > relocation.rawSize ? initialized - relocation.rawSize : 0);
  bytes->resize(static_cast<size_t>(fileEnd));

  return {StepOutcome::kChanged, "relocations: " + std::to_string(directory.size) + " bytes (" +
                                     std::to_string(entries.size()) + " places) moved into " +
                                     host.name + "'s last page, .reloc removed"};
}
