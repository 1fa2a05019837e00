/*
 * Looks up the file calls of ntdll and kernel32 by name at run time, and reads from an open handle
 * the facts that identify its entry.
 */
#include "launcher/temp_root/native_files.h"

#include "launcher/start/system_library.h"

bool NativeFileCalls::Load() {
  const SystemLibrary ntdll = SystemLibrary::Loaded("ntdll.dll");
  const SystemLibrary kernel32 = SystemLibrary::Loaded("kernel32.dll");
  // The chain stops at the first name not found and leaves the later pointers unset, so after
  // false none of the table may be called.
  return ntdll.Find("NtCreateFile", createFile) &&
         ntdll.Find("NtQueryDirectoryFile", queryDirectory) &&
         ntdll.Find("NtQueryInformationFile", queryInformation) &&
         ntdll.Find("NtSetInformationFile", setInformation) &&
         ntdll.Find("RtlUpcaseUnicodeChar", upcase) &&
         kernel32.Find("CreateFileW", createFileW) &&
         kernel32.Find("GetFileAttributesW", getAttributesW);
}

bool ReadEntryFacts(HANDLE entry, EntryFacts& facts) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(entry, &information)) return false;
  facts.attributes = information.dwFileAttributes;
  facts.links = information.nNumberOfLinks;
  facts.volume = information.dwVolumeSerialNumber;
  // The cast comes before the shift, since a 32-bit value cannot be shifted by 32; high 1 and low
  // 2 give 0x100000002.
  facts.index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}
