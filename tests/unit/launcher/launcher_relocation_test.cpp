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
#include <string.h>

#include <string>
#include <vector>

#include "tests/support/library_copy.h"
#include "tests/support/pe_image.h"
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

class LauncherRelocations : public ::testing::TestWithParam<LauncherImage> {
 protected:
  void SetUp() override {
    path_ = BuildPath(GetParam().path);
    ASSERT_TRUE(image_.Read(path_)) << path_;
  }
  std::string path_;
  PeImage image_;
};

// No page of the file for a section of their own, and still everything the
// loader needs to move the image: the relocations are not stripped, ASLR and
// NX are asked for, and the directory's blocks lie in a read-only section's
// file bytes and name only places inside the image's sections.
TEST_P(LauncherRelocations, LieInAReadOnlySectionAndNamePlacesOfTheImage) {
  const IMAGE_NT_HEADERS32& nt = image_.Headers();
  for (const IMAGE_SECTION_HEADER& s : image_.Sections())
    EXPECT_NE(PeImage::Name(s), ".reloc") << "a page of the file for the relocations alone";
  EXPECT_FALSE(nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
  EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);

  const IMAGE_DATA_DIRECTORY& dir = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
  const IMAGE_SECTION_HEADER* host = image_.SectionOf(dir.VirtualAddress, dir.Size);
  ASSERT_NE(host, nullptr) << "the directory lies outside every section's memory";
  EXPECT_FALSE(host->Characteristics & IMAGE_SCN_MEM_WRITE) << PeImage::Name(*host);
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
