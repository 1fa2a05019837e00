// The launcher's artwork and version block, read back from the built program.
#include <windows.h>

#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/pe_file.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

using namespace test_support;

namespace {

#pragma pack(push, 2)
struct IconDirEntry {
  BYTE width, height, colorCount, reserved;
  WORD planes, bitCount;
  DWORD bytesInRes;
  WORD id;
};
struct IconDir {
  WORD reserved, type, count;
  IconDirEntry entries[1];
};
#pragma pack(pop)

class LauncherModule : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = BuildPath("dist/MirvoDst.exe");
    module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }

  const void* Resource(LPCSTR type, LPCSTR name, DWORD* size) {
    HRSRC found = FindResourceExA(module_, type, name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (found == nullptr) return nullptr;
    *size = SizeofResource(module_, found);
    return LockResource(LoadResource(module_, found));
  }

  std::string path_;
  HMODULE module_ = nullptr;
};

TEST_F(LauncherModule, Bitmap102Is128By256With4BitsPerPixel) {
  DWORD size = 0;
  auto* info = static_cast<const BITMAPINFOHEADER*>(Resource(RT_BITMAP, MAKEINTRESOURCEA(102), &size));
  ASSERT_NE(info, nullptr);
  ASSERT_GE(size, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(info->biWidth, 128);
  EXPECT_EQ(info->biHeight, 256);
  EXPECT_EQ(info->biBitCount, 4);
}

TEST_F(LauncherModule, IconGroup103HoldsTheFiveImages) {
  DWORD size = 0;
  auto* group = static_cast<const IconDir*>(Resource(RT_GROUP_ICON, MAKEINTRESOURCEA(103), &size));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->count, 5);
  std::set<std::pair<int, int>> seen;  // (size, bits per pixel), from the images themselves
  for (int i = 0; i < group->count; ++i) {
    DWORD imageSize = 0;
    auto* image = static_cast<const BITMAPINFOHEADER*>(
        Resource(RT_ICON, MAKEINTRESOURCEA(group->entries[i].id), &imageSize));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->biHeight, image->biWidth * 2) << "colour and mask halves";
    EXPECT_EQ(group->entries[i].width, image->biWidth);
    seen.insert({image->biWidth, image->biBitCount});
  }
  EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{32, 4}, {32, 8}, {16, 4}, {16, 8}, {48, 8}}));
}

TEST_F(LauncherModule, VersionBlockCarriesTheProductTexts) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, size, &block[0]));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(VerQueryValueA(&block[0], "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010004u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010004u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);

  const std::pair<const char*, const char*> strings[] = {
      {"CompanyName", "Zorvane Software"},
      {"FileDescription", "Velandrisca self-extracting distributive"},
      {"InternalName", "MirvoDst"},
      {"OriginalFilename", "MirvoDst.exe"},
      {"ProductName", "Velandrisca"},
  };
  for (const auto& s : strings) {
    char* value = nullptr;
    UINT length = 0;
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + s.first;
    ASSERT_TRUE(VerQueryValueA(&block[0], query.c_str(), reinterpret_cast<void**>(&value), &length))
        << s.first;
    EXPECT_STREQ(value, s.second) << s.first;
  }
}

// The launcher's imports as the loader sees them: names of the import table
// and of the delay-load table, lower case.
struct ImportedLibraries {
  bool read = false;
  std::set<std::string> imported;
  std::set<std::string> delayed;
};

std::string Lower(std::string name) {
  for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return name;
}

ImportedLibraries ReadImports(const std::string& file) {
  ImportedLibraries result;
  pe_file::ImageKind kind;
  if (!pe_file::ReadImageKind(file, &kind) || kind.machine != IMAGE_FILE_MACHINE_I386 ||
      kind.subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI) {
    return result;
  }
  std::vector<std::string> imported, delayed;
  if (!pe_file::ReadImportedLibraries(file, &imported) || imported.empty() ||
      !pe_file::ReadDelayImportedLibraries(file, &delayed)) {
    return result;
  }
  for (const std::string& name : imported) result.imported.insert(Lower(name));
  for (const std::string& name : delayed) result.delayed.insert(Lower(name));
  result.read = true;
  return result;
}

// A library that the program imports is loaded before its first line runs,
// and Windows looks for most libraries beside the program first. The
// launcher is started from download folders, so it imports only what the
// system always takes from its own folder: kernel32 and user32 on both
// families (on the 9x family they are shared system modules, on the NT family
// known DLLs). Not even the C runtime: on the 9x family, NT 4 and Windows 2000
// msvcrt.dll is not among those libraries, so the program starts without it.
TEST_F(LauncherModule, ImportsOnlyLibrariesTheSystemTakesFromItsOwnFolder) {
  std::string file;
  ASSERT_TRUE(ReadFileBytes(path_, &file));
  ImportedLibraries libraries = ReadImports(file);
  ASSERT_TRUE(libraries.read);
  const std::set<std::string> allowed = {"kernel32.dll", "user32.dll"};
  for (const std::string& name : libraries.imported)
    EXPECT_TRUE(allowed.count(name)) << name << " would be looked for beside the program";
  EXPECT_TRUE(libraries.imported.count("kernel32.dll"));
  EXPECT_EQ(libraries.imported.count("comctl32.dll"), 0u)
      << "comctl32 is loaded at run time by its full system path";
  EXPECT_EQ(libraries.delayed, std::set<std::string>{})
      << "a delay-loaded library is searched for by name too";
}

// The loader maps a section from the file only where it lies at a page
// boundary of it (Wine; Windows 98 and Me run such an image from the disk
// cache). Otherwise it reads the section, the embedded files with it, into
// private memory. The protections stay apart: no section is both written and
// run, and the image may be moved (ASLR) and keeps its data from running (NX).
TEST_F(LauncherModule, SectionsLieAtPageBoundariesOfTheFileWithTheirProtectionsApart) {
  std::string file;
  ASSERT_TRUE(ReadFileBytes(path_, &file));
  ASSERT_GE(file.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
  const size_t ntAt = static_cast<size_t>(dos->e_lfanew);
  ASSERT_LE(ntAt + sizeof(IMAGE_NT_HEADERS32), file.size());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(file.data() + ntAt);
  const IMAGE_OPTIONAL_HEADER32& optional = nt->OptionalHeader;
  EXPECT_EQ(optional.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
  EXPECT_EQ(optional.FileAlignment, 0x1000u);
  EXPECT_EQ(optional.SectionAlignment, 0x1000u);
  EXPECT_EQ(optional.MajorSubsystemVersion, 4) << "the 9x family and NT 4 start it";
  EXPECT_EQ(optional.MinorSubsystemVersion, 0);
  EXPECT_TRUE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(optional.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);

  const size_t tableAt = ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                         nt->FileHeader.SizeOfOptionalHeader;
  const WORD count = nt->FileHeader.NumberOfSections;
  ASSERT_LE(tableAt + count * sizeof(IMAGE_SECTION_HEADER), file.size());
  bool resourcesSeen = false;
  for (WORD i = 0; i < count; ++i) {
    const auto* section =
        reinterpret_cast<const IMAGE_SECTION_HEADER*>(file.data() + tableAt) + i;
    const std::string name(reinterpret_cast<const char*>(section->Name),
                           strnlen(reinterpret_cast<const char*>(section->Name), 8));
    if (section->SizeOfRawData != 0)
      EXPECT_EQ(section->PointerToRawData % 0x1000, 0u) << name << " is read, not mapped";
    const DWORD flags = section->Characteristics;
    EXPECT_FALSE((flags & IMAGE_SCN_MEM_WRITE) && (flags & IMAGE_SCN_MEM_EXECUTE))
        << name << " is both writable and executable";
    if (name == ".rsrc") {
      resourcesSeen = true;
      EXPECT_FALSE(flags & IMAGE_SCN_MEM_EXECUTE) << "the embedded files never run";
    }
  }
  EXPECT_TRUE(resourcesSeen);
}

}  // namespace
