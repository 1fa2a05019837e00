#include "extension/registry/registry_tree.h"

#include <stdlib.h>

#include "common/ascii_name.h"
#include "common/platform_family.h"
#include "extension/registry/registry_key.h"

namespace {

// KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS: all a copy reads from a source.
constexpr REGSAM kCopySourceAccess = 0x0009;
// KEY_SET_VALUE | KEY_CREATE_SUB_KEY: all a copy does to a destination.
constexpr REGSAM kCopyDestinationAccess = 0x0006;
constexpr DWORD kInitialValueBufferSize = 4;

LONG CheckTreeArguments(HKEY sourceRoot, const char* sourcePath, HKEY destinationRoot,
                        const char* destinationPath) {
  if (sourceRoot == nullptr) return ERROR_INVALID_HANDLE;
  if (sourcePath == nullptr) return ERROR_INVALID_PARAMETER;
  if (destinationRoot == nullptr) return ERROR_INVALID_HANDLE;
  if (destinationPath == nullptr) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// How far the two enumerations of a key run. To the end of the list is the
// rule; on a key that the walk opened itself, with KEY_QUERY_VALUE and
// KEY_ENUMERATE_SUB_KEYS, the key's own counts mark the same end: every
// enumeration up to it is allowed, and the one past it would only answer
// ERROR_NO_MORE_ITEMS. One query of the counts thus stands for the two
// requests per key that only say "no more".
struct ListEnds {
  DWORD values;
  DWORD subkeys;
};
constexpr ListEnds kToNoMoreItems = {MAXDWORD, MAXDWORD};

ListEnds ListEndsOf(HKEY openedByTheWalk) {
  DWORD subkeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyA(openedByTheWalk, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                       &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return kToNoMoreItems;  // the enumerations then meet the end, or the fault, themselves
  return {values, subkeys};
}

LONG CopyOpenedKeyContents(HKEY source, HKEY destination, RegistryValueBuffer& buffer,
                           char (&names)[kRegistryNameLength]);

LONG CopyValues(HKEY source, HKEY destination, RegistryValueBuffer& buffer,
                char (&names)[kRegistryNameLength], DWORD count) {
  for (DWORD index = 0; index < count; ++index) {
    DWORD type = 0;
    DWORD size = buffer.capacity;
    DWORD nameLength = kRegistryNameLength;
    LONG result =
        RegEnumValueA(source, index, names, &nameLength, nullptr, &type, buffer.data, &size);
    if (result == ERROR_MORE_DATA) {
      // Usually the data did not fit: the reported size is what it needs. A
      // name that does not fit gives ERROR_MORE_DATA again below and ends
      // the copy.
      DWORD needed = size == 0 ? 1 : size;
      if (needed > buffer.capacity && !buffer.Replace(needed)) return ERROR_NOT_ENOUGH_MEMORY;
      nameLength = kRegistryNameLength;
      result = RegEnumValueA(source, index, names, &nameLength, nullptr, &type, buffer.data, &size);
    }
    if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS) return result;
    result = RegSetValueExA(destination, names, 0, type, buffer.data, size);
    if (result != ERROR_SUCCESS) return result;
  }
  return ERROR_SUCCESS;
}

LONG CopySubkeys(HKEY source, HKEY destination, RegistryValueBuffer& buffer,
                 char (&names)[kRegistryNameLength], DWORD count) {
  for (DWORD index = 0; index < count; ++index) {
    LONG result = RegEnumKeyA(source, index, names, kRegistryNameLength);
    if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS) return result;

    // Both children are opened before the walk goes down, because the levels
    // below reuse the shared name buffer.
    RegistryKey childSource;
    result = childSource.Open(source, names, kCopySourceAccess);
    if (result != ERROR_SUCCESS) return result;
    RegistryKey childDestination;
    result = childDestination.Create(destination, names, kCopyDestinationAccess);
    if (result == ERROR_SUCCESS) {
      result = CopyOpenedKeyContents(childSource.Get(), childDestination.Get(), buffer, names);
      childDestination.Close();
    }
    childSource.Close();
    if (result != ERROR_SUCCESS) return result;
  }
  return ERROR_SUCCESS;
}

// The walk below a source key that it opened itself (see ListEnds).
LONG CopyOpenedKeyContents(HKEY source, HKEY destination, RegistryValueBuffer& buffer,
                           char (&names)[kRegistryNameLength]) {
  const ListEnds ends = ListEndsOf(source);
  LONG result = CopyValues(source, destination, buffer, names, ends.values);
  if (result != ERROR_SUCCESS) return result;
  return CopySubkeys(source, destination, buffer, names, ends.subkeys);
}

}  // namespace

RegistryValueBuffer::RegistryValueBuffer()
    : data(static_cast<BYTE*>(malloc(kInitialValueBufferSize))),
      capacity(data != nullptr ? kInitialValueBufferSize : 0) {}

RegistryValueBuffer::~RegistryValueBuffer() { free(data); }

bool RegistryValueBuffer::Replace(DWORD size) {
  free(data);
  data = static_cast<BYTE*>(malloc(size));
  capacity = data != nullptr ? size : 0;
  return data != nullptr;
}

LONG CopyKeyContents(HKEY source, HKEY destination, RegistryValueBuffer& buffer,
                     char (&names)[kRegistryNameLength]) {
  if (source == nullptr || destination == nullptr) return ERROR_INVALID_HANDLE;
  // The caller's key may lack a right that an enumeration needs, so its own
  // lists run to their end; the keys opened below are the walk's own.
  LONG result = CopyValues(source, destination, buffer, names, kToNoMoreItems.values);
  if (result != ERROR_SUCCESS) return result;
  return CopySubkeys(source, destination, buffer, names, kToNoMoreItems.subkeys);
}

LONG CopyRegistryTree(HKEY sourceRoot, const char* sourcePath, HKEY destinationRoot,
                      const char* destinationPath) {
  LONG result = CheckTreeArguments(sourceRoot, sourcePath, destinationRoot, destinationPath);
  if (result != ERROR_SUCCESS) return result;

  RegistryKey source;
  result = source.Open(sourceRoot, sourcePath, kCopySourceAccess);
  if (result != ERROR_SUCCESS) return result;
  // The destination is merged into, never cleared first.
  RegistryKey destination;
  result = destination.Create(destinationRoot, destinationPath, kCopyDestinationAccess);
  if (result != ERROR_SUCCESS) return result;

  {
    RegistryValueBuffer buffer;
    if (buffer.data == nullptr) {
      result = ERROR_NOT_ENOUGH_MEMORY;
    } else {
      char names[kRegistryNameLength];
      result = CopyOpenedKeyContents(source.Get(), destination.Get(), buffer, names);
    }
  }
  destination.Close();
  source.Close();
  return result;
}

LONG DeleteRegistryTree(HKEY root, const char* path) {
  if (root == nullptr) return ERROR_INVALID_HANDLE;
  if (path == nullptr) return ERROR_INVALID_PARAMETER;
  // On the 9x family RegDeleteKeyA removes the key with all its subkeys.
  if (!IsNtFamily()) return RegDeleteKeyA(root, path);

  RegistryKey holder;
  holder.Attach(root);
  LONG result = holder.DeleteSubtree(path);
  holder.Detach();
  return result;
}

LONG MoveRegistryTree(HKEY sourceRoot, const char* sourcePath, HKEY destinationRoot,
                      const char* destinationPath) {
  LONG result = CheckTreeArguments(sourceRoot, sourcePath, destinationRoot, destinationPath);
  if (result != ERROR_SUCCESS) return result;
  // Registry names compare without regard to case; only ASCII letters are
  // folded here, with no code page or other normalisation.
  if (sourceRoot == destinationRoot && EqualIgnoringAsciiCase(sourcePath, destinationPath))
    return ERROR_SUCCESS;

  result = CopyRegistryTree(sourceRoot, sourcePath, destinationRoot, destinationPath);
  // Only a complete copy lets the source go; a failed delete is not reported,
  // the destination already holds everything.
  if (result == ERROR_SUCCESS) DeleteRegistryTree(sourceRoot, sourcePath);
  return result;
}
