// What mirvo-postlink does to images of the shapes the build links, run as
// the build runs it: on a file, judged by its exit code and the file's bytes
// afterwards. The fixtures are small PE32 images written here, laid out as
// GNU ld lays out MirvoDst.exe (4 KiB file alignment, .reloc last, the
// resources' SizeOfRawData unrounded).
//   postlink_tests <mirvo-postlink> <work folder>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kPeAt = 0x80;
constexpr uint32_t kOptional = kPeAt + 24;
constexpr uint32_t kTable = kOptional + 224;
constexpr uint32_t kCode = 0x60000020;          // code, execute, read
constexpr uint32_t kWritableData = 0xC0000040;  // initialised data, read, write
constexpr uint32_t kReadOnlyData = 0x40000040;
constexpr uint32_t kRelocations = 0x42000040;   // read, discardable

uint32_t Get32(const Bytes& b, size_t at) {
  return at + 4 > b.size() ? 0 : b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t Get16(const Bytes& b, size_t at) { return at + 2 > b.size() ? 0 : b[at] | b[at + 1] << 8; }
void Put32(Bytes* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(Bytes* b, size_t at, uint32_t v) {
  (*b)[at] = static_cast<unsigned char>(v);
  (*b)[at + 1] = static_cast<unsigned char>(v >> 8);
}

// The PE checksum written out the long way, word by word.
uint32_t Checksum(const Bytes& b) {
  const size_t field = kOptional + 64;
  uint64_t sum = 0;
  for (size_t at = 0; at < b.size(); at += 2) {
    uint32_t word = at >= field && at < field + 4 ? 0 : b[at];
    if (at + 1 < b.size() && !(at + 1 >= field && at + 1 < field + 4)) word |= b[at + 1] << 8;
    sum += word;
    if (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<uint32_t>(sum + b.size());
}

struct SectionSpec {
  const char* name;
  uint32_t used;      // VirtualSize
  uint32_t rawSize;   // SizeOfRawData (0: none in the file)
  uint32_t flags;
};

struct Image {
  Bytes bytes;
  uint32_t relocationRva = 0, relocationSize = 0;
};

// An image of these sections, each at the next page in memory and in the
// file (those with bytes), non-zero bytes in each section's used part, and base
// relocations of `places` 32-bit places in .text in a last section .reloc.
Image MakeImage(std::vector<SectionSpec> sections, uint32_t places) {
  Image image;
  // The relocation blocks: one page of .text, HIGHLOW entries, padded to 4.
  Bytes blocks;
  const uint32_t entries = places + (places % 2);
  const uint32_t blockSize = 8 + 2 * entries;
  blocks.resize(blockSize);
  Put32(&blocks, 0, kPage);
  Put32(&blocks, 4, blockSize);
  for (uint32_t i = 0; i < places; ++i) Put16(&blocks, 8 + 2 * i, 0x3000 | (i * 4));
  sections.push_back({".reloc", blockSize, kPage, kRelocations});

  uint32_t fileEnd = kPage, rva = kPage;
  std::vector<uint32_t> offsets;
  for (const SectionSpec& s : sections) {
    offsets.push_back(s.rawSize ? fileEnd : 0);
    if (s.rawSize) fileEnd += (s.rawSize + kPage - 1) / kPage * kPage;
  }
  Bytes& b = image.bytes;
  b.assign(fileEnd, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(&b, 0x3C, kPeAt);
  Put32(&b, kPeAt, 0x4550);
  Put16(&b, kPeAt + 4, 0x14C);
  Put16(&b, kPeAt + 6, static_cast<uint32_t>(sections.size()));
  Put16(&b, kPeAt + 20, 224);
  Put16(&b, kPeAt + 22, 0x102);  // executable, 32-bit machine
  Put16(&b, kOptional, 0x10B);
  Put32(&b, kOptional + 28, 0x400000);
  Put32(&b, kOptional + 32, kPage);
  Put32(&b, kOptional + 36, kPage);
  Put32(&b, kOptional + 60, kPage);
  Put16(&b, kOptional + 70, 0x140);  // dynamic base, NX
  Put32(&b, kOptional + 92, 16);
  uint32_t initialised = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    const SectionSpec& s = sections[i];
    const size_t at = kTable + 40 * i;
    memcpy(&b[at], s.name, strlen(s.name));
    Put32(&b, at + 8, s.used);
    Put32(&b, at + 12, rva);
    Put32(&b, at + 16, s.rawSize);
    Put32(&b, at + 20, offsets[i]);
    Put32(&b, at + 36, s.flags);
    if (s.rawSize) {
      initialised += (s.rawSize + kPage - 1) / kPage * kPage;
      for (uint32_t k = 0; k < s.used && k < s.rawSize; ++k) b[offsets[i] + k] = 0xA0 + (k % 7);
    }
    if (strcmp(s.name, ".rsrc") == 0) {
      Put32(&b, kOptional + 96 + 2 * 8, rva);
      Put32(&b, kOptional + 96 + 2 * 8 + 4, s.used);
    }
    if (strcmp(s.name, ".reloc") == 0) {
      memcpy(&b[offsets[i]], blocks.data(), blocks.size());
      Put32(&b, kOptional + 96 + 5 * 8, rva);
      Put32(&b, kOptional + 96 + 5 * 8 + 4, blockSize);
      image.relocationRva = rva;
      image.relocationSize = blockSize;
    }
    rva += (std::max(s.used, s.rawSize) + kPage - 1) / kPage * kPage;
  }
  Put32(&b, kOptional + 8, initialised);
  Put32(&b, kOptional + 56, rva);
  Put32(&b, kOptional + 64, Checksum(b));
  return image;
}

// The headers read back: sections by name, the relocation directory.
struct Section {
  std::string name;
  uint32_t virtualSize, rva, rawSize, rawOffset, flags;
};
std::vector<Section> Sections(const Bytes& b) {
  std::vector<Section> found;
  for (uint32_t i = 0, n = Get16(b, kPeAt + 6); i < n; ++i) {
    const size_t at = kTable + 40 * i;
    if (at + 40 > b.size()) break;
    found.push_back({std::string(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), 8)),
                     Get32(b, at + 8), Get32(b, at + 12), Get32(b, at + 16), Get32(b, at + 20),
                     Get32(b, at + 36)});
  }
  return found;
}
const Section* Named(const std::vector<Section>& sections, const std::string& name) {
  for (const Section& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

enum class Expect {
  kFoldedInto,  // exit 0; relocations in the named section, .reloc gone
  kUnchanged,   // exit 0; not a byte different
  kRefused,     // exit 1; not a byte different
};

struct Case {
  const char* name;
  std::function<Image()> fixture;
  Expect expect;
  const char* host;         // kFoldedInto: the section that takes the blocks
  const char* saidWords;    // words the tool's output must hold
};

// The checks of a folded image against the linker's: everything the fold
// must have changed, and that nothing else did.
std::string CheckFolded(const Image& before, const Bytes& after, const char* hostName) {
  const std::vector<Section> was = Sections(before.bytes), is = Sections(after);
  const Section* host = Named(is, hostName);
  const Section* oldHost = Named(was, hostName);
  if (Named(is, ".reloc") != nullptr) return ".reloc is still there";
  if (is.size() != was.size() - 1) return "NumberOfSections is not one less";
  if (host == nullptr || oldHost == nullptr) return std::string("no ") + hostName;
  for (size_t at = kTable + 40 * is.size(); at < kTable + 40 * was.size(); ++at)
    if (after[at] != 0) return ".reloc's header is not zeroed";
  const uint32_t start = (oldHost->virtualSize + 3) / 4 * 4;
  const uint32_t dirRva = Get32(after, kOptional + 96 + 40), dirSize = Get32(after, kOptional + 96 + 44);
  if (dirRva != host->rva + start) return "the directory does not point behind the host's used part";
  if (dirSize != before.relocationSize) return "the directory's size changed";
  if (host->virtualSize != start + dirSize) return "the host's VirtualSize did not grow over the blocks";
  if (host->rawSize < start + dirSize || host->rawSize > kPage * ((oldHost->rawSize + kPage - 1) / kPage))
    return "the host's SizeOfRawData does not end its last page";
  const size_t oldAt = Named(was, ".reloc")->rawOffset;
  if (memcmp(&after[host->rawOffset + start], &before.bytes[oldAt], dirSize) != 0)
    return "the blocks are not the linker's";
  // The file ends with the last bytes a section still has.
  uint32_t end = 0;
  for (const Section& s : is)
    if (s.rawSize) end = std::max(end, s.rawOffset + s.rawSize);
  if (after.size() != end || end > oldAt) return "the file does not end with its last section";
  if (Get32(after, kOptional + 56) != Named(was, ".reloc")->rva) return "SizeOfImage is not lowered";
  if (Get32(after, kOptional + 8) != Get32(before.bytes, kOptional + 8) - kPage)
    return "SizeOfInitializedData is not lowered";
  if (Get32(after, kOptional + 64) != Checksum(after)) return "the CheckSum is not the file's";
  // Each section's bytes stay where they were, but for the host's new tail.
  for (const Section& s : is) {
    const Section* old = Named(was, s.name);
    if (s.rva != old->rva || s.rawOffset != old->rawOffset) return s.name + " moved";
    if (s.rawSize && memcmp(&after[s.rawOffset], &before.bytes[s.rawOffset], old->virtualSize) != 0)
      return s.name + "'s bytes changed";
  }
  if (Get16(after, kOptional + 70) != 0x140) return "dynamic base or NX lost";
  return {};
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// Runs the tool on the bytes in a file; its exit code and what it printed.
int RunTool(const std::string& tool, const std::string& path, std::string* said) {
  const std::string out = path + ".said";
  const int status = system(("'" + tool + "' '" + path + "' >'" + out + "' 2>&1").c_str());
  const Bytes text = ReadFile(out);
  said->assign(text.begin(), text.end());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Image Folded(const std::string& tool, const std::string& work, Image image) {
  const std::string path = work + "/first-run.exe";
  WriteFile(path, image.bytes);
  std::string said;
  RunTool(tool, path, &said);
  image.bytes = ReadFile(path);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: postlink_tests <mirvo-postlink> <work folder>\n");
    return 2;
  }
  const std::string tool = argv[1], work = argv[2];
  mkdir(work.c_str(), 0755);

  // .text with 0x200 bytes free, read-only resources of 0x2C40 bytes (0x3C0
  // free in their last page): 200 places take 408 bytes, 300 take 608.
  const SectionSpec roomyText{".text", 0xE00, kPage, kCode};
  const SectionSpec fullText{".text", 0xFF0, kPage, kCode};
  const SectionSpec data{".idata", 0x300, kPage, kWritableData};
  const SectionSpec bss{".bss", 0x80, 0, 0xC0000080};
  const SectionSpec readOnlyResources{".rsrc", 0x2C40, 0x2C40, kReadOnlyData};
  const SectionSpec writableResources{".rsrc", 0x2C40, 0x2C40, kWritableData};
  const SectionSpec fullResources{".rsrc", 0x2FF0, 0x2FF0, kReadOnlyData};

  const Case cases[] = {
      {"room in .text's last page: the blocks go there",
       [&] { return MakeImage({roomyText, data, bss, readOnlyResources}, 200); },
       Expect::kFoldedInto, ".text", "moved into .text's last page"},
      {"no room in .text: the resources' last page takes them, past their unrounded raw size",
       [&] { return MakeImage({fullText, data, bss, readOnlyResources}, 300); },
       Expect::kFoldedInto, ".rsrc", "moved into .rsrc's last page"},
      {"writable resources as GNU ld marks them are made read-only and take the blocks",
       [&] { return MakeImage({fullText, data, bss, writableResources}, 300); },
       Expect::kFoldedInto, ".rsrc", ".rsrc made read-only"},
      {"no read-only section has room: the file stays byte for byte",
       [&] { return MakeImage({fullText, data, bss, fullResources}, 300); },
       Expect::kUnchanged, nullptr, "no read-only section has 608 bytes free"},
      {"blocks larger than the free bytes of .text and no other room: unchanged",
       [&] { return MakeImage({roomyText, data}, 300); },
       Expect::kUnchanged, nullptr, "no read-only section has"},
      {"a writable section's free page is not used",
       [&] { return MakeImage({fullText, SectionSpec{".idata", 0x100, kPage, kWritableData}}, 300); },
       Expect::kUnchanged, nullptr, "no read-only section has"},
      {"an image folded once is left byte for byte the second time",
       [&] { return Folded(tool, work, MakeImage({roomyText, data, bss, readOnlyResources}, 200)); },
       Expect::kUnchanged, nullptr, "no .reloc section last"},
      {"bytes after .reloc (a signature) keep the file as it is",
       [&] {
         Image image = MakeImage({roomyText, data, readOnlyResources}, 200);
         image.bytes.resize(image.bytes.size() + 0x200, 0x5A);
         Put32(&image.bytes, kOptional + 64, Checksum(image.bytes));
         return image;
       },
       Expect::kUnchanged, nullptr, "bytes follow .reloc"},
      {"not a PE file: unchanged",
       [&] { Image image; image.bytes.assign(300, 'x'); return image; },
       Expect::kUnchanged, nullptr, "not a PE image"},
      {"headers cut inside the section table are refused",
       [&] {
         Image image = MakeImage({roomyText, data, readOnlyResources}, 200);
         image.bytes.resize(kTable + 40 + 12);
         return image;
       },
       Expect::kRefused, nullptr, "refused, its section table runs past"},
      {"headers cut before the PE signature are refused",
       [&] {
         Image image = MakeImage({roomyText, data, readOnlyResources}, 200);
         image.bytes.resize(kPeAt + 2);
         return image;
       },
       Expect::kRefused, nullptr, "refused, the file ends before its PE signature"},
      {"a section running past the end of the file is refused",
       [&] {
         Image image = MakeImage({roomyText, data, readOnlyResources}, 200);
         image.bytes.resize(image.bytes.size() - kPage / 2);
         return image;
       },
       Expect::kRefused, nullptr, "refused, its section .reloc runs past the end"},
      {"a relocation block longer than its directory is refused",
       [&] {
         Image image = MakeImage({roomyText, data, readOnlyResources}, 200);
         const uint32_t relocAt = static_cast<uint32_t>(image.bytes.size()) - kPage;
         Put32(&image.bytes, relocAt + 4, image.relocationSize + 8);
         Put32(&image.bytes, kOptional + 64, Checksum(image.bytes));
         return image;
       },
       Expect::kRefused, nullptr, "refused, a base-relocation block does not fit"},
  };

  int failures = 0;
  int index = 0;
  for (const Case& c : cases) {
    const Image before = c.fixture();
    const std::string path = work + "/case" + std::to_string(index++) + ".exe";
    WriteFile(path, before.bytes);
    std::string said;
    const int code = RunTool(tool, path, &said);
    const Bytes after = ReadFile(path);
    std::string wrong;
    switch (c.expect) {
      case Expect::kFoldedInto:
        if (code != 0) wrong = "exit code " + std::to_string(code);
        else wrong = CheckFolded(before, after, c.host);
        if (wrong.empty() && (Named(Sections(after), c.host)->flags & 0x80000000) != 0)
          wrong = std::string(c.host) + " is writable";
        break;
      case Expect::kUnchanged:
      case Expect::kRefused: {
        const int wanted = c.expect == Expect::kRefused ? 1 : 0;
        if (code != wanted) wrong = "exit code " + std::to_string(code) + ", expected " + std::to_string(wanted);
        else if (after != before.bytes) wrong = "the file changed";
        break;
      }
    }
    if (wrong.empty() && said.find(c.saidWords) == std::string::npos)
      wrong = "it said \"" + said + "\", not \"" + c.saidWords + "\"";
    printf("%s %s%s%s\n", wrong.empty() ? "[  OK  ]" : "[ FAIL ]", c.name, wrong.empty() ? "" : ": ",
           wrong.c_str());
    if (!wrong.empty()) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
