// The PE reader the deliverables' checks rest on ("no delay-loaded
// libraries", "imports only system libraries"): it finds what a real file
// holds and refuses a file it cannot read.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/pe_file.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::BuildPath;

std::string FileOf(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(test_support::ReadFileBytes(path, &bytes)) << path;
  return bytes;
}

std::string OwnFile() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return FileOf(path);
}

bool Holds(const std::vector<std::string>& names, const char* name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return lstrcmpiA(n.c_str(), name) == 0; });
}

TEST(DelayImports, AreFoundInAProgramLinkedWithADelayLoadLibrary) {
  const std::string file = FileOf(BuildPath("tests/unit/support/fixtures/delay_importer.exe"));
  std::vector<std::string> delayed, imported;
  ASSERT_TRUE(pe_file::ReadDelayImportedLibraries(file, &delayed));
  EXPECT_EQ(delayed, std::vector<std::string>{"delay_target.dll"});
  ASSERT_TRUE(pe_file::ReadImportedLibraries(file, &imported));
  EXPECT_FALSE(Holds(imported, "delay_target.dll")) << "loaded on its first call, not at start";
  EXPECT_TRUE(Holds(imported, "KERNEL32.dll"));
}

TEST(DelayImports, AreNoneInAProgramWithout) {
  const std::string file = OwnFile();
  std::vector<std::string> delayed, imported;
  ASSERT_TRUE(pe_file::ReadDelayImportedLibraries(file, &delayed));
  EXPECT_EQ(delayed, std::vector<std::string>{});
  ASSERT_TRUE(pe_file::ReadImportedLibraries(file, &imported));
  EXPECT_TRUE(Holds(imported, "KERNEL32.dll"));
}

struct DamagedCase {
  const char* name;
  std::string (*make)(const std::string& whole);
};
// A failing row says which it is (gtest would print its bytes).
void PrintTo(const DamagedCase& row, std::ostream* out) { *out << row.name; }

class DamagedFile : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsRefusedWithoutAReadPastItsEnd) {
  const std::string file = GetParam().make(OwnFile());
  std::vector<std::string> names;
  pe_file::ImageKind kind;
  EXPECT_FALSE(pe_file::ReadImageKind(file, &kind));
  EXPECT_FALSE(pe_file::ReadImportedLibraries(file, &names));
  EXPECT_FALSE(pe_file::ReadDelayImportedLibraries(file, &names));
  EXPECT_EQ(names, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    testing::Values(
        DamagedCase{"Empty", [](const std::string&) { return std::string(); }},
        DamagedCase{"OnlyTheDosSignature", [](const std::string&) { return std::string("MZ"); }},
        DamagedCase{"CutInsideTheNtHeaders",
                    [](const std::string& whole) {
                      const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(whole.data());
                      return whole.substr(0, dos->e_lfanew + 40);
                    }},
        DamagedCase{"NoPeSignature",
                    [](const std::string& whole) {
                      std::string copy = whole;
                      const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(copy.data());
                      copy[dos->e_lfanew] = 'X';
                      return copy;
                    }}),
    test_support::CaseName());

}  // namespace
