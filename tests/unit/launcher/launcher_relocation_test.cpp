// The launcher's base relocations, read from the built programs and applied
// by the loader. They live in the unused end of a read-only section's last
// page, not in a section of their own (mirvo-postlink moves them after the
// link): the loader must still find every one of them, and an image it moves
// must still read its own data.
//
// This program is linked at the launcher's preferred address (0x400000,
// without dynamic base), so loading the launcher into it forces the loader to
// move the launcher. Wine relocates a program's image only as a process's
// own, so the launcher is loaded as its library copy (tests/support/
// library_copy.h): the same bytes, blocks and sections, with the library flag.
#include <windows.h>

#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/support/library_copy.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

constexpr DWORD kPreferredBase = 0x400000;
constexpr int kHighLow = IMAGE_REL_BASED_HIGHLOW;
// A text the launcher's code hands to a message box by its address (so the
// code holds a pointer to it that the loader moves).
constexpr char kKnownText[] = "Checksum is incorrect.\r\nInstallation file may be corrupted.";

struct LauncherImage {
  const char* name;
  const char* path;  // in the build folder
};

const LauncherImage kImages[] = {
    {"delivered", "dist\\MirvoDst.exe"},
    {"stand-in", kStandinLauncher},
};

std::string CaseName(const ::testing::TestParamInfo<LauncherImage>& info) {
  return info.param.name[0] == 'd' ? "Delivered" : "StandIn";
}

// The image's headers and its relocation places, read from the file with
// every offset checked against its size.
class ImageFile {
 public:
  bool Read(const std::string& path) {
    if (!ReadFileBytes(path, &bytes_) || bytes_.size() < sizeof(IMAGE_DOS_HEADER)) return false;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes_.data());
    const size_t ntAt = static_cast<size_t>(dos->e_lfanew);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || ntAt + sizeof(IMAGE_NT_HEADERS32) > bytes_.size())
      return false;
    nt_ = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes_.data() + ntAt);
    const size_t tableAt =
        ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt_->FileHeader.SizeOfOptionalHeader;
    const WORD count = nt_->FileHeader.NumberOfSections;
    if (nt_->Signature != IMAGE_NT_SIGNATURE ||
        tableAt + count * sizeof(IMAGE_SECTION_HEADER) > bytes_.size())
      return false;
    const auto* table = reinterpret_cast<const IMAGE_SECTION_HEADER*>(bytes_.data() + tableAt);
    sections_.assign(table, table + count);
    return true;
  }

  const IMAGE_NT_HEADERS32& Headers() const { return *nt_; }
  const std::vector<IMAGE_SECTION_HEADER>& Sections() const { return sections_; }

  static std::string Name(const IMAGE_SECTION_HEADER& section) {
    return std::string(reinterpret_cast<const char*>(section.Name),
                       strnlen(reinterpret_cast<const char*>(section.Name), 8));
  }

  // The section whose memory holds [rva, rva + size), or null.
  const IMAGE_SECTION_HEADER* SectionOf(DWORD rva, DWORD size) const {
    for (const IMAGE_SECTION_HEADER& s : sections_)
      if (rva >= s.VirtualAddress && size <= s.Misc.VirtualSize &&
          rva - s.VirtualAddress <= s.Misc.VirtualSize - size)
        return &s;
    return nullptr;
  }

  // The file's bytes of [rva, rva + size) inside a section's raw data, or -1.
  long FileOffset(DWORD rva, DWORD size) const {
    const IMAGE_SECTION_HEADER* s = SectionOf(rva, size);
    if (s == nullptr || rva - s->VirtualAddress + size > s->SizeOfRawData) return -1;
    const size_t at = s->PointerToRawData + (rva - s->VirtualAddress);
    return at + size <= bytes_.size() ? static_cast<long>(at) : -1;
  }

  DWORD FileDword(long offset) const {
    DWORD value = 0;
    memcpy(&value, bytes_.data() + offset, 4);
    return value;
  }

  // The blocks of the base-relocation directory as the loader walks them:
  // false when one does not fit the directory or the file.
  bool ReadRelocations(std::vector<DWORD>* places, std::string* why) const {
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
        if (entry >> 12 != kHighLow) {
          *why = "an entry of type " + std::to_string(entry >> 12);
          return false;
        }
        places->push_back(block.VirtualAddress + (entry & 0xFFF));
      }
      done += block.SizeOfBlock;
    }
    return true;
  }

 private:
  std::string bytes_;
  const IMAGE_NT_HEADERS32* nt_ = nullptr;
  std::vector<IMAGE_SECTION_HEADER> sections_;
};

class LauncherRelocations : public ::testing::TestWithParam<LauncherImage> {
 protected:
  void SetUp() override {
    path_ = BuildPath(GetParam().path);
    ASSERT_TRUE(image_.Read(path_)) << path_;
  }
  std::string path_;
  ImageFile image_;
};

// No page of the file for a section of their own, and still everything the
// loader needs to move the image: the relocations are not stripped, ASLR and
// NX are asked for, and the directory's blocks lie in a read-only section's
// file bytes and name only places inside the image's sections.
TEST_P(LauncherRelocations, LieInAReadOnlySectionAndNamePlacesOfTheImage) {
  const IMAGE_NT_HEADERS32& nt = image_.Headers();
  for (const IMAGE_SECTION_HEADER& s : image_.Sections())
    EXPECT_NE(ImageFile::Name(s), ".reloc") << "a page of the file for the relocations alone";
  EXPECT_FALSE(nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
  EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);

  const IMAGE_DATA_DIRECTORY& dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
  const IMAGE_SECTION_HEADER* host = image_.SectionOf(dir.VirtualAddress, dir.Size);
  ASSERT_NE(host, nullptr) << "the directory lies outside every section's memory";
  EXPECT_FALSE(host->Characteristics & IMAGE_SCN_MEM_WRITE) << ImageFile::Name(*host);
  EXPECT_GE(image_.FileOffset(dir.VirtualAddress, dir.Size), 0) << "not in the file's bytes";

  std::vector<DWORD> places;
  std::string why;
  ASSERT_TRUE(image_.ReadRelocations(&places, &why)) << why;
  ASSERT_FALSE(places.empty());
  for (DWORD rva : places) {
    const IMAGE_SECTION_HEADER* s = image_.SectionOf(rva, 4);
    ASSERT_NE(s, nullptr) << "a place at RVA " << rva << " outside the sections";
    EXPECT_NE(s, host) << "a place among the relocations themselves";
  }
  const IMAGE_SECTION_HEADER& last = image_.Sections().back();
  EXPECT_LE(nt.OptionalHeader.SizeOfImage,
            (last.VirtualAddress + last.Misc.VirtualSize + 0xFFF) & ~0xFFFu)
      << "the image claims memory no section has";
}

// The loader moves the image (this program holds its preferred address):
// every place a relocation names holds the file's value plus the move, and a
// pointer of the code still leads to its text.
TEST_P(LauncherRelocations, AreAppliedWhenTheLoaderMovesTheImage) {
  ASSERT_EQ(reinterpret_cast<DWORD_PTR>(GetModuleHandleA(nullptr)), kPreferredBase)
      << "this program must hold the launcher's preferred address";
  ASSERT_EQ(image_.Headers().OptionalHeader.ImageBase, kPreferredBase);
  // Read first: Wine's loader walks the blocks wherever the directory points.
  std::vector<DWORD> places;
  std::string why;
  ASSERT_TRUE(image_.ReadRelocations(&places, &why)) << why;
  TempFolder folder;
  const std::string copy = folder.Join("MirvoDst.exe");
  ASSERT_TRUE(WriteLibraryCopy(path_, copy));
  HMODULE module = LoadLibraryExA(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const DWORD delta = static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(base) - kPreferredBase);
  EXPECT_NE(delta, 0u) << "the loader did not move the image";

  size_t wrong = 0, pointersToText = 0;
  const DWORD sizeOfImage = image_.Headers().OptionalHeader.SizeOfImage;
  for (DWORD rva : places) {
    const long offset = image_.FileOffset(rva, 4);
    ASSERT_GE(offset, 0) << "RVA " << rva;
    DWORD loaded = 0;
    memcpy(&loaded, base + rva, 4);
    if (loaded != image_.FileDword(offset) + delta) {
      if (wrong++ < 5) ADD_FAILURE() << "RVA " << rva << " holds " << loaded << ", not "
                                     << image_.FileDword(offset) << " + " << delta;
      continue;
    }
    const DWORD target = loaded - static_cast<DWORD>(reinterpret_cast<DWORD_PTR>(base));
    if (target < sizeOfImage && target + sizeof kKnownText <= sizeOfImage &&
        memcmp(base + target, kKnownText, sizeof kKnownText) == 0)
      ++pointersToText;
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(pointersToText, 0u) << "no moved pointer leads to the text";
  FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Images, LauncherRelocations, ::testing::ValuesIn(kImages), CaseName);

}  // namespace
