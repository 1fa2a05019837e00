#pragma once
// Reads the export and import directories of a PE32 file from its bytes.
#include <windows.h>

#include <string>
#include <vector>

namespace pe_file {

struct ExportedName {
  std::string name;
  DWORD ordinal;  // with the base added
};

struct Exports {
  std::string libraryName;
  DWORD ordinalBase = 0;
  DWORD functionCount = 0;
  std::vector<DWORD> functionRvas;
  std::vector<ExportedName> names;  // in the name table's order
};

bool ReadExports(const std::string& image, Exports* exports);
bool ReadImportedLibraries(const std::string& image, std::vector<std::string>* libraries);

}  // namespace pe_file
