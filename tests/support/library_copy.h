#pragma once
// A program's image copied as a library, for tests of what the loader does
// when it must move the image.
//
// Wine 8's loader applies base relocations to a program's image only when it
// is the process's own image; a program loaded into another process by
// LoadLibraryEx is mapped at another address but left unrelocated (ntdll's
// perform_relocations returns early for an image without IMAGE_FILE_DLL that
// is not the process's main one). Windows moves such an image at every start
// under ASLR, through the same relocations. The copy differs from the program
// in that one flag of its file header, so loading it at an
// occupied address runs the loader's relocation of the program's own blocks.
#include <string>

namespace test_support {

// Writes `image` to `copy` with IMAGE_FILE_DLL set. False when it is no PE
// file or either file cannot be read or written.
bool WriteLibraryCopy(const std::string& image, const std::string& copy);

}  // namespace test_support
