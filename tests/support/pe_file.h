#pragma once
// Reads the headers, export, import and delay-import directories of a PE32
// file from its bytes. Every read is checked against the file's size: a
// damaged or foreign file gives false, never a read past its end.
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

// The machine and subsystem fields of the file header and optional header.
struct ImageKind {
  WORD machine = 0;
  WORD subsystem = 0;
};

bool ReadImageKind(const std::string& image, ImageKind* kind);
bool ReadExports(const std::string& image, Exports* exports);
// Names as the import table spells them; true with none when the file has no
// import directory.
bool ReadImportedLibraries(const std::string& image, std::vector<std::string>* libraries);
// Names of the delay-loaded libraries: those of the delay-load directory,
// and those of descriptors found by their shape in the sections (GNU ld
// leaves the directory empty); true with none when the file has none.
bool ReadDelayImportedLibraries(const std::string& image, std::vector<std::string>* libraries);

}  // namespace pe_file
