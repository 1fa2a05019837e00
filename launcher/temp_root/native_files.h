#pragma once
// The NT family's own file calls, by handle: an entry opened relative to the
// folder handle it was listed from, by its exact name (no Win32 path rules:
// a trailing dot or blank stays, nothing is joined into a path), listed,
// queried, its attributes set and its deletion asked for through the handle
// that was checked. Looked up in ntdll at run time: the 9x family has none
// of them, and an import it cannot resolve would keep the launcher from
// starting there.
#include <windows.h>
#include <winternl.h>

#include "common/owned_handle.h"

struct NativeFileCalls {
  NTSTATUS(NTAPI* createFile)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                              PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
  NTSTATUS(NTAPI* queryDirectory)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID, ULONG,
                                  FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING, BOOLEAN);
  NTSTATUS(NTAPI* queryInformation)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG,
                                    FILE_INFORMATION_CLASS);
  NTSTATUS(NTAPI* setInformation)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, FILE_INFORMATION_CLASS);
  WCHAR(NTAPI* upcase)(WCHAR);
  // kernel32's, for the root's \\?\ path.
  HANDLE(WINAPI* createFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  DWORD(WINAPI* getAttributesW)(LPCWSTR);

  // False when any is missing (then nothing may be done by handle).
  bool Load();
};

// Status values the walk tells apart.
constexpr NTSTATUS kStatusSuccess = 0;
constexpr NTSTATUS kStatusNoMoreFiles = static_cast<NTSTATUS>(0x80000006L);
constexpr NTSTATUS kStatusSharingViolation = static_cast<NTSTATUS>(0xC0000043L);
constexpr NTSTATUS kStatusNameNotFound = static_cast<NTSTATUS>(0xC0000034L);
constexpr NTSTATUS kStatusPathNotFound = static_cast<NTSTATUS>(0xC000003AL);
constexpr NTSTATUS kStatusDirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101L);

// What a handle says of the entry it holds.
struct EntryFacts {
  DWORD attributes;
  DWORD links;
  DWORD volume;
  ULONGLONG index;
};
bool ReadEntryFacts(HANDLE entry, EntryFacts& facts);
