#pragma once
// The headers of a PE32 image that the steps after the link change: where
// the fields are, and the section table, read from the file's bytes with
// every offset checked against its size.
#include <stdint.h>

#include <string>
#include <vector>

#include "postlink/image_bytes.h"

// Offsets inside the optional header of a PE32 image.
namespace pe32 {
constexpr uint32_t kMagic = 0x10B;
constexpr uint32_t kSizeOfInitializedData = 8;
constexpr uint32_t kSectionAlignment = 32;
constexpr uint32_t kFileAlignment = 36;
constexpr uint32_t kSizeOfImage = 56;
constexpr uint32_t kSizeOfHeaders = 60;
constexpr uint32_t kCheckSum = 64;
constexpr uint32_t kNumberOfRvaAndSizes = 92;
constexpr uint32_t kDataDirectories = 96;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kCertificateDirectory = 4;
constexpr uint32_t kBaseRelocationDirectory = 5;
// Section characteristics.
constexpr uint32_t kMemoryWrite = 0x80000000;
}  // namespace pe32

struct SectionHeader {
  std::string name;          // up to 8 characters
  uint32_t headerOffset;     // of its 40 bytes in the section table
  uint32_t virtualSize;
  uint32_t virtualAddress;
  uint32_t rawSize;          // SizeOfRawData
  uint32_t rawOffset;        // PointerToRawData
  uint32_t characteristics;
};

struct DataDirectory {
  uint32_t virtualAddress = 0;
  uint32_t size = 0;
};

struct PeHeaders {
  uint32_t fileHeader = 0;      // offset of the COFF file header ("PE\0\0" + 4)
  uint32_t optionalHeader = 0;  // offset of the optional header
  uint32_t optionalSize = 0;
  uint32_t symbolTable = 0;     // PointerToSymbolTable
  uint32_t sectionAlignment = 0;
  uint32_t fileAlignment = 0;
  uint32_t directoryCount = 0;  // NumberOfRvaAndSizes, as far as the optional header holds them
  std::vector<SectionHeader> sections;  // in the table's order

  DataDirectory Directory(const ImageBytes& bytes, uint32_t index) const;
  uint32_t DirectoryOffset(uint32_t index) const {
    return optionalHeader + pe32::kDataDirectories + 8 * index;
  }
};

enum class HeadersOutcome {
  kPe32,
  kNotPe,     // no MZ header, or no "PE\0\0" where it points
  kNotPe32,   // another optional header (PE32+, ROM)
  kMalformed, // a PE32 whose headers or sections do not fit in the file
};

// Reads the headers; on kMalformed, *why says what does not fit.
HeadersOutcome ReadPeHeaders(const ImageBytes& bytes, PeHeaders* headers, std::string* why);
