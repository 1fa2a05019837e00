#pragma once
// Copy, delete and move of whole registry subtrees. Every outcome is a Win32
// code (0 = success); codes of the platform's registry calls come back
// unchanged. Root keys passed in are never closed.
#include <windows.h>

// Room for a value or subkey name read by enumeration, terminator included.
constexpr DWORD kRegistryNameLength = 261;

// The value data block of one copy: starts at 4 bytes, is replaced by a block
// of exactly the size a value needs when one does not fit, never shrinks, and
// is freed when the copy that made it ends.
class RegistryValueBuffer {
 public:
  RegistryValueBuffer();
  ~RegistryValueBuffer();
  RegistryValueBuffer(const RegistryValueBuffer&) = delete;
  RegistryValueBuffer& operator=(const RegistryValueBuffer&) = delete;

  // Replaces the block by one of size bytes; the old contents are not kept.
  // False when the heap has no such block (the buffer is then empty).
  bool Replace(DWORD size);

  BYTE* data;
  DWORD capacity;
};

LONG CopyRegistryTree(HKEY sourceRoot, const char* sourcePath, HKEY destinationRoot,
                      const char* destinationPath);
LONG DeleteRegistryTree(HKEY root, const char* path);
LONG MoveRegistryTree(HKEY sourceRoot, const char* sourcePath, HKEY destinationRoot,
                      const char* destinationPath);

// Copies the values, then the subkeys (depth first) of source into
// destination, sharing buffer and names with every level below.
LONG CopyKeyContents(HKEY source, HKEY destination, RegistryValueBuffer& buffer,
                     char (&names)[kRegistryNameLength]);
