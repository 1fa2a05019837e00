#include "postlink/pe_headers.h"

#include <string.h>

namespace {

constexpr uint32_t kNewHeaderOffset = 0x3C;  // e_lfanew in the MS-DOS header
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t kFileHeaderSize = 20;

HeadersOutcome Malformed(std::string* why, const std::string& what) {
  *why = what;
  return HeadersOutcome::kMalformed;
}

}  // namespace

DataDirectory PeHeaders::Directory(const ImageBytes& bytes, uint32_t index) const {
  DataDirectory directory;
  if (index >= directoryCount) return directory;
  ReadU32(bytes, DirectoryOffset(index), &directory.virtualAddress);
  ReadU32(bytes, DirectoryOffset(index) + 4, &directory.size);
  return directory;
}

HeadersOutcome ReadPeHeaders(const ImageBytes& bytes, PeHeaders* headers, std::string* why) {
  if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z') return HeadersOutcome::kNotPe;
  uint32_t peAt = 0, signature = 0;
  if (!ReadU32(bytes, kNewHeaderOffset, &peAt) || !ReadU32(bytes, peAt, &signature))
    return Malformed(why, "the file ends before its PE signature");
  if (signature != kPeSignature) return HeadersOutcome::kNotPe;

  PeHeaders read;
  read.fileHeader = peAt + 4;
  read.optionalHeader = read.fileHeader + kFileHeaderSize;
  uint32_t sectionCount = 0, magic = 0;
  if (!Holds(bytes, read.fileHeader, kFileHeaderSize) ||
      !ReadU16(bytes, read.fileHeader + 2, &sectionCount) ||
      !ReadU32(bytes, read.fileHeader + 8, &read.symbolTable) ||
      !ReadU16(bytes, read.fileHeader + 16, &read.optionalSize))
    return Malformed(why, "the file ends inside its file header");
  if (!ReadU16(bytes, read.optionalHeader, &magic))
    return Malformed(why, "the file ends before its optional header");
  if (magic != pe32::kMagic) return HeadersOutcome::kNotPe32;
  if (read.optionalSize < pe32::kDataDirectories ||
      !Holds(bytes, read.optionalHeader, read.optionalSize))
    return Malformed(why, "its optional header is cut short");

  uint32_t sizeOfHeaders = 0, directoryCount = 0;
  ReadU32(bytes, read.optionalHeader + pe32::kSectionAlignment, &read.sectionAlignment);
  ReadU32(bytes, read.optionalHeader + pe32::kFileAlignment, &read.fileAlignment);
  ReadU32(bytes, read.optionalHeader + pe32::kSizeOfHeaders, &sizeOfHeaders);
  ReadU32(bytes, read.optionalHeader + pe32::kNumberOfRvaAndSizes, &directoryCount);
  // Only the directories the optional header has room for are believed.
  const uint32_t room = (read.optionalSize - pe32::kDataDirectories) / 8;
  read.directoryCount = directoryCount < room ? directoryCount : room;
  auto powerOfTwo = [](uint32_t n) { return n != 0 && (n & (n - 1)) == 0; };
  if (!powerOfTwo(read.sectionAlignment) || !powerOfTwo(read.fileAlignment))
    return Malformed(why, "its section or file alignment is no power of two");

  const uint64_t table = uint64_t{read.optionalHeader} + read.optionalSize;
  const uint64_t tableEnd = table + uint64_t{pe32::kSectionHeaderSize} * sectionCount;
  if (!Holds(bytes, table, tableEnd - table) || tableEnd > sizeOfHeaders)
    return Malformed(why, "its section table runs past the headers or the file");
  for (uint32_t i = 0; i < sectionCount; ++i) {
    const uint32_t at = static_cast<uint32_t>(table) + pe32::kSectionHeaderSize * i;
    SectionHeader section;
    char name[9] = {};
    memcpy(name, &bytes[at], 8);
    section.name = name;
    section.headerOffset = at;
    ReadU32(bytes, at + 8, &section.virtualSize);
    ReadU32(bytes, at + 12, &section.virtualAddress);
    ReadU32(bytes, at + 16, &section.rawSize);
    ReadU32(bytes, at + 20, &section.rawOffset);
    ReadU32(bytes, at + 36, &section.characteristics);
    if (section.rawSize != 0 && !Holds(bytes, section.rawOffset, section.rawSize))
      return Malformed(why, "its section " + section.name + " runs past the end of the file");
    read.sections.push_back(section);
  }
  *headers = read;
  return HeadersOutcome::kPe32;
}
