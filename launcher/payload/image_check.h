#pragma once
// The launcher's own file, checked whole before the first file is written.
//
// The link writes a checksum of the whole file into the PE header's CheckSum
// field (every byte but the field itself, and the file's length), and signing
// writes it again over the signed file, certificate table included
// (osslsigncode, as Windows' own tools do). A damaged byte anywhere, in the
// headers, the code, the manifest's names and sizes, the artwork, an
// embedded file or the signature, then fails that one check before anything
// is written. The embedded files' own checks during the expansion stay.
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/outcome/launcher_errors.h"

// The PE checksum, fed the file's bytes in order: 16-bit words added with
// the carry folded back in, the file's length added at the end. Every piece
// but the last holds a whole number of 32-bit words; an odd last byte counts
// as a word of its own. The caller zeroes the CheckSum field's bytes.
class ImageChecksum {
 public:
  void Add(const void* bytes, size_t count);
  uint32_t Value(uint32_t fileSize) const;

 private:
  // The words' plain sum, 32 bits at a time (a 32-bit word is its two 16-bit
  // words added, since 2^16 leaves 1 modulo 0xFFFF): at most 2^62 for 4 GiB.
  uint64_t sum_ = 0;
};

// Reads the file from where its pointer is (its start) to its end and
// compares it with its header's CheckSum: kNone when they agree;
// kImageChecksumIncorrect when they differ or the file is no PE image whose
// headers lie in its first 64 KB; kImageNotRead when it cannot be read whole.
LauncherError CheckImageFile(HANDLE file);

// The same for the running program's own file: MirvoDst.exe, whose image
// holds the embedded files.
LauncherError CheckLauncherImage();
