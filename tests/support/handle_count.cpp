#include "tests/support/handle_count.h"

#include <windows.h>

#include <vector>

namespace test_support {

namespace {

constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct SystemHandleEntry {
  ULONG processId;
  BYTE objectType;
  BYTE flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};

typedef LONG(WINAPI* QuerySystemInformation)(ULONG, PVOID, ULONG, PULONG);

}  // namespace

int OpenHandleCount() {
  static QuerySystemInformation query = reinterpret_cast<QuerySystemInformation>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation"));
  if (query == nullptr) return -1;
  std::vector<BYTE> buffer(1 << 16);
  LONG status;
  for (;;) {
    ULONG returned = 0;
    status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
                   &returned);
    if (status != kInfoLengthMismatch) break;
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return -1;
  ULONG entries = *reinterpret_cast<ULONG*>(buffer.data());
  const SystemHandleEntry* entry =
      reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG));
  int count = 0;
  for (ULONG i = 0; i < entries; ++i)
    if (entry[i].processId == GetCurrentProcessId()) ++count;
  return count;
}

}  // namespace test_support
