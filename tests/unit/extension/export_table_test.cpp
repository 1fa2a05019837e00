// The export table the setup engine binds to: five decorated stdcall names
// at ordinals in alphabetical order, and nothing but system libraries behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pe_file.h"
#include "tests/support/extension_library.h"
#include "tests/support/process_tools.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::BuildPath;

const std::vector<std::string> kExportNames = {
    "_CheckVelandriscaBeforeInstall@12", "_CloseVelandriscaBeforeMovingFiles@12",
    "_InstallComctl32dll@12", "_ModifyVelandriscaRegistry@12", "_StartVelandriscaAndRunner@12"};

std::string LibraryBytes() {
  std::string bytes;
  test_support::ReadFileBytes(BuildPath("dist/VlInst.dll"), &bytes);
  return bytes;
}

TEST(ExportTable, NamesTheLibraryAndExactlyTheFiveDecoratedExports) {
  pe_file::Exports exports;
  ASSERT_TRUE(pe_file::ReadExports(LibraryBytes(), &exports));
  EXPECT_EQ(exports.libraryName, "VlInst.dll");
  EXPECT_EQ(exports.ordinalBase, 1u);
  EXPECT_EQ(exports.functionCount, 5u);
  ASSERT_EQ(exports.names.size(), kExportNames.size());
  for (size_t i = 0; i < kExportNames.size(); ++i) {
    SCOPED_TRACE(kExportNames[i]);
    EXPECT_EQ(exports.names[i].name, kExportNames[i]);
    // Alphabetical order of the names is the order of the ordinals.
    EXPECT_EQ(exports.names[i].ordinal, 1 + i);
  }
  for (DWORD rva : exports.functionRvas) EXPECT_NE(rva, 0u);
}

TEST(ExportTable, ImportsOnlyLibrariesOfTheSystem) {
  std::vector<std::string> libraries;
  ASSERT_TRUE(pe_file::ReadImportedLibraries(LibraryBytes(), &libraries));
  ASSERT_FALSE(libraries.empty());
  char system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
  for (const std::string& library : libraries) {
    SCOPED_TRACE(library);
    EXPECT_TRUE(test_support::FileExists(std::string(system) + "\\" + library));
    for (const char* runtime : {"libgcc", "libstdc++", "libwinpthread"})
      EXPECT_EQ(library.find(runtime), std::string::npos);
  }
}

struct LookupCase {
  const char* what;
  const char* name;
  bool found;
};

TEST(ExportLookup, DecoratedNamesResolveAndOthersDoNot) {
  const LookupCase cases[] = {
      {"pre-install check by its decorated name", "_CheckVelandriscaBeforeInstall@12", true},
      {"runner close by its decorated name", "_CloseVelandriscaBeforeMovingFiles@12", true},
      {"comctl update by its decorated name", "_InstallComctl32dll@12", true},
      {"migration by its decorated name", "_ModifyVelandriscaRegistry@12", true},
      {"start by its decorated name", "_StartVelandriscaAndRunner@12", true},
      {"plain name", "CheckVelandriscaBeforeInstall", false},
      {"plain name of the start export", "StartVelandriscaAndRunner", false},
      {"suffix without the underscore", "CheckVelandriscaBeforeInstall@12", false},
      {"underscore without the suffix", "_CheckVelandriscaBeforeInstall", false},
      {"the C++ entry routine", "DllMain", false},
  };
  test_support::ExtensionLibrary library;
  ASSERT_NE(library.Module(), nullptr) << GetLastError();
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(library.Export(c.name) != nullptr, c.found) << c.name;
  }
}

TEST(ExportLookup, OrdinalsReachTheSameFunctionsAsTheNames) {
  test_support::ExtensionLibrary library;
  ASSERT_NE(library.Module(), nullptr);
  for (size_t i = 0; i < kExportNames.size(); ++i) {
    SCOPED_TRACE(kExportNames[i]);
    FARPROC byOrdinal = GetProcAddress(library.Module(), MAKEINTRESOURCEA(1 + i));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(byOrdinal),
              reinterpret_cast<void*>(library.Export(kExportNames[i].c_str())));
  }
  EXPECT_EQ(GetProcAddress(library.Module(), MAKEINTRESOURCEA(6)), nullptr);
}

}  // namespace

