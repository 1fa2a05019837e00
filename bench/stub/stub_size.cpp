// Where the bytes of MirvoDst.exe go beyond the payload it carries: the PE
// section table, where the base relocations lie (a section of their own, or
// the end of another's last page, where mirvo-postlink moves them), and the
// resource tree by type, read from the file. A host program (it only reads a
// file), run by bench.sh.
//   stub_size <MirvoDst.exe> <VlInst.dll>
#include <stdint.h>
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "postlink/image_bytes.h"
#include "postlink/pe_headers.h"

namespace {

constexpr uint32_t kPayloadType = 2305;  // the embedded files' resource type
// The overhead the stub may carry. Mapping the embedded files from the file
// takes 4 KiB file alignment, so every section fills whole pages of the file.
constexpr double kBudget = 64 * 1024;

std::vector<unsigned char> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A field of the file, or 0 where the file ends before it.
uint32_t U16(const ImageBytes& file, uint64_t at) {
  uint32_t value = 0;
  ReadU16(file, at, &value);
  return value;
}
uint32_t U32(const ImageBytes& file, uint64_t at) {
  uint32_t value = 0;
  ReadU32(file, at, &value);
  return value;
}

const char* TypeName(uint32_t type) {
  switch (type) {
    case 2: return "bitmap";
    case 3: return "icon";
    case 5: return "dialog";
    case 14: return "icon group";
    case 16: return "version";
    case 24: return "manifest";
    case kPayloadType: return "embedded files";
    default: return "other";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  ImageBytes file = Read(argv[1]);
  PeHeaders pe;
  std::string why;
  switch (ReadPeHeaders(file, &pe, &why)) {
    case HeadersOutcome::kPe32: break;
    case HeadersOutcome::kMalformed:
      printf("NOTE stub size: %s: %s\n", argv[1], why.c_str());
      return 1;
    case HeadersOutcome::kNotPe:
    case HeadersOutcome::kNotPe32:
      printf("NOTE stub size: %s is not a PE32 file\n", argv[1]);
      return 1;
  }
  const std::vector<SectionHeader>& sections = pe.sections;
  const uint32_t resourceRva = pe.Directory(file, pe32::kResourceDirectory).virtualAddress;
  const DataDirectory relocations = pe.Directory(file, pe32::kBaseRelocationDirectory);
  const uint32_t relocationRva = relocations.virtualAddress;
  const uint32_t relocationSize = relocations.size;
  // The headers in use: up to the end of the section table.
  const uint32_t headerUsed =
      pe.optionalHeader + pe.optionalSize + pe32::kSectionHeaderSize * uint32_t(sections.size());
  auto offsetOf = [&](uint32_t rva) -> size_t {
    for (const SectionHeader& s : sections)
      if (rva >= s.virtualAddress && rva < s.virtualAddress + s.rawSize)
        return s.rawOffset + (rva - s.virtualAddress);
    return 0;
  };

  // Resource tree: type -> name -> language -> data entry (RVA, size).
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> byType;  // type -> (count, bytes)
  size_t root = offsetOf(resourceRva);
  auto entries = [&](size_t dir) {
    return U16(file, dir + 12) + U16(file, dir + 14);
  };
  uint32_t resourceTree = 0;  // directories, entries and data descriptors
  if (root != 0) {
    for (uint32_t t = 0, tn = entries(root); t < tn; ++t) {
      uint32_t type = U32(file, root + 16 + 8 * t);
      size_t names = root + (U32(file, root + 16 + 8 * t + 4) & 0x7FFFFFFF);
      for (uint32_t n = 0, nn = entries(names); n < nn; ++n) {
        size_t langs = root + (U32(file, names + 16 + 8 * n + 4) & 0x7FFFFFFF);
        for (uint32_t l = 0, ln = entries(langs); l < ln; ++l) {
          size_t data = root + U32(file, langs + 16 + 8 * l + 4);
          auto& slot = byType[type & 0x80000000 ? 0xFFFFFFFF : type];
          slot.first += 1;
          slot.second += U32(file, data + 4);
        }
      }
    }
  }
  uint32_t payload = byType.count(kPayloadType) ? byType[kPayloadType].second : 0;
  double overhead = double(file.size()) - payload;

  printf("NOTE stub size: MirvoDst.exe %zu bytes, payload %u bytes, overhead %.0f bytes; "
         "file alignment %u, section alignment %u\n",
         file.size(), payload, overhead, pe.fileAlignment, pe.sectionAlignment);
  // Each section's place in the file runs to the next one's (or to the end of
  // the file): what it does not use there is padding of the alignment.
  uint32_t headers = sections.empty() ? uint32_t(file.size()) : sections[0].rawOffset;
  printf("NOTE stub size: headers %u bytes (%u padding)", headers,
         headers > headerUsed ? headers - headerUsed : 0);
  uint32_t padding = headers > headerUsed ? headers - headerUsed : 0;
  std::string relocationsIn;  // the section whose last page holds them, if not their own
  for (size_t i = 0; i < sections.size(); ++i) {
    const SectionHeader& s = sections[i];
    if (s.rawSize == 0) {
      printf("; %s no file bytes", s.name.c_str());
      continue;
    }
    uint32_t next = uint32_t(file.size());
    for (size_t j = i + 1; j < sections.size(); ++j)
      if (sections[j].rawSize != 0) {
        next = sections[j].rawOffset;
        break;
      }
    uint32_t span = next > s.rawOffset ? next - s.rawOffset : 0;
    uint32_t used = s.virtualSize < s.rawSize ? s.virtualSize : s.rawSize;
    if (used > span) used = span;
    bool resources = s.virtualAddress == resourceRva;
    // Relocations inside another section's used part are counted apart.
    bool holdsRelocations = s.name != ".reloc" && relocationSize != 0 &&
                            relocationRva >= s.virtualAddress &&
                            relocationRva + relocationSize <= s.virtualAddress + used;
    if (holdsRelocations) {
      relocationsIn = s.name;
      used -= relocationSize;
    }
    uint32_t held = holdsRelocations ? relocationSize : 0;
    printf("; %s %u (%u used, ", s.name.c_str(), resources ? span - payload : span,
           resources ? used - payload : used);
    if (holdsRelocations) printf("%u relocations, ", relocationSize);
    printf("%u padding)%s", span - used - held, resources ? " without the payload" : "");
    padding += span - used - held;
  }
  printf("; padding in all %u bytes\n", padding);
  if (relocationSize == 0)
    printf("NOTE stub size: no base relocations\n");
  else if (relocationsIn.empty())
    printf("NOTE stub size: base relocations %u bytes in their own section\n", relocationSize);
  else
    printf("NOTE stub size: base relocations %u bytes in %s's last page\n", relocationSize,
           relocationsIn.c_str());
  printf("NOTE stub size: resources");
  for (const auto& [type, counted] : byType) {
    if (type == kPayloadType) continue;
    printf("; %s %u bytes in %u", TypeName(type), counted.second, counted.first);
    resourceTree += counted.second;
  }
  printf(" (art and dialog %u bytes)\n", resourceTree);

  std::vector<unsigned char> dll = Read(argv[2]);
  printf("BENCH {\"measure\":\"stub size: MirvoDst.exe minus its payload\",\"goal\":\"<= 64 KB\","
         "\"figure\":%.0f,\"unit\":\"bytes\",\"anchor\":\"the 64 KB budget\",\"anchor_figure\":%.0f,"
         "\"ratio\":%.4g,\"spread\":\"-\",\"met\":%s}\n",
         overhead, kBudget, overhead / kBudget, overhead <= kBudget ? "true" : "false");
  printf("BENCH {\"measure\":\"VlInst.dll size\",\"goal\":\"informative\",\"figure\":%zu,"
         "\"unit\":\"bytes\",\"anchor\":\"the 64 KB budget of the launcher stub\","
         "\"anchor_figure\":%.0f,\"ratio\":%.4g,\"spread\":\"-\",\"met\":true}\n",
         dll.size(), kBudget, dll.size() / kBudget);
  return 0;
}
