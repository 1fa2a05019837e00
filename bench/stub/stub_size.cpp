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

namespace {

constexpr uint32_t kPayloadType = 2305;  // the embedded files' resource type
// The overhead the stub may carry. Mapping the embedded files from the file
// takes 4 KiB file alignment, so every section fills whole pages of the file.
constexpr double kBudget = 64 * 1024;

std::vector<unsigned char> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Pe {
  const std::vector<unsigned char>& file;
  uint32_t U16(size_t at) const { return at + 2 <= file.size() ? file[at] | file[at + 1] << 8 : 0; }
  uint32_t U32(size_t at) const {
    return at + 4 <= file.size() ? U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16 : 0;
  }
};

struct Section {
  std::string name;
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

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
  std::vector<unsigned char> file = Read(argv[1]);
  Pe pe{file};
  uint32_t header = pe.U32(0x3C);
  if (file.size() < 0x40 || pe.U32(header) != 0x4550) {
    printf("NOTE stub size: %s is not a PE file\n", argv[1]);
    return 1;
  }
  uint32_t sectionCount = pe.U16(header + 6);
  uint32_t optionalSize = pe.U16(header + 20);
  uint32_t optional = header + 24;
  uint32_t sectionAlignment = pe.U32(optional + 32);
  uint32_t fileAlignment = pe.U32(optional + 36);
  uint32_t resourceRva = pe.U32(optional + 96 + 2 * 8);
  uint32_t relocationRva = pe.U32(optional + 96 + 5 * 8);
  uint32_t relocationSize = pe.U32(optional + 96 + 5 * 8 + 4);
  std::vector<Section> sections;
  for (uint32_t i = 0; i < sectionCount; ++i) {
    size_t at = optional + optionalSize + size_t{40} * i;
    if (at + 40 > file.size()) {
      printf("NOTE stub size: %s ends inside its section table\n", argv[1]);
      return 1;
    }
    std::string name(reinterpret_cast<const char*>(&file[at]), 8);
    name = name.c_str();
    sections.push_back({name, pe.U32(at + 12), pe.U32(at + 8), pe.U32(at + 20), pe.U32(at + 16)});
  }
  // The headers in use: up to the end of the section table.
  const uint32_t headerUsed = optional + optionalSize + 40 * sectionCount;
  auto offsetOf = [&](uint32_t rva) -> size_t {
    for (const Section& s : sections)
      if (rva >= s.virtualAddress && rva < s.virtualAddress + s.rawSize)
        return s.rawOffset + (rva - s.virtualAddress);
    return 0;
  };

  // Resource tree: type -> name -> language -> data entry (RVA, size).
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> byType;  // type -> (count, bytes)
  size_t root = offsetOf(resourceRva);
  auto entries = [&](size_t dir) {
    return pe.U16(dir + 12) + pe.U16(dir + 14);
  };
  uint32_t resourceTree = 0;  // directories, entries and data descriptors
  if (root != 0) {
    for (uint32_t t = 0, tn = entries(root); t < tn; ++t) {
      uint32_t type = pe.U32(root + 16 + 8 * t);
      size_t names = root + (pe.U32(root + 16 + 8 * t + 4) & 0x7FFFFFFF);
      for (uint32_t n = 0, nn = entries(names); n < nn; ++n) {
        size_t langs = root + (pe.U32(names + 16 + 8 * n + 4) & 0x7FFFFFFF);
        for (uint32_t l = 0, ln = entries(langs); l < ln; ++l) {
          size_t data = root + pe.U32(langs + 16 + 8 * l + 4);
          auto& slot = byType[type & 0x80000000 ? 0xFFFFFFFF : type];
          slot.first += 1;
          slot.second += pe.U32(data + 4);
        }
      }
    }
  }
  uint32_t payload = byType.count(kPayloadType) ? byType[kPayloadType].second : 0;
  double overhead = double(file.size()) - payload;

  printf("NOTE stub size: MirvoDst.exe %zu bytes, payload %u bytes, overhead %.0f bytes; "
         "file alignment %u, section alignment %u\n",
         file.size(), payload, overhead, fileAlignment, sectionAlignment);
  // Each section's place in the file runs to the next one's (or to the end of
  // the file): what it does not use there is padding of the alignment.
  uint32_t headers = sections.empty() ? uint32_t(file.size()) : sections[0].rawOffset;
  printf("NOTE stub size: headers %u bytes (%u padding)", headers,
         headers > headerUsed ? headers - headerUsed : 0);
  uint32_t padding = headers > headerUsed ? headers - headerUsed : 0;
  std::string relocationsIn;  // the section whose last page holds them, if not their own
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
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
