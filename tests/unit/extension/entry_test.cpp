// The entry routine's two library values, looked for in the loaded library's
// writable data: both must be set by the process attach and survive the
// thread notifications of a process with several threads.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/extension_library.h"

namespace {

// Offsets in the image's writable sections of every 32-bit word that holds
// this value.
std::vector<DWORD> WordsHolding(HMODULE module, DWORD value) {
  std::vector<DWORD> offsets;
  auto* base = reinterpret_cast<const BYTE*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (!(section->Characteristics & IMAGE_SCN_MEM_WRITE)) continue;
    for (DWORD at = section->VirtualAddress;
         at + 4 <= section->VirtualAddress + section->Misc.VirtualSize; at += 4) {
      if (*reinterpret_cast<const DWORD*>(base + at) == value) offsets.push_back(at);
    }
  }
  return offsets;
}

bool AllStillHold(HMODULE module, const std::vector<DWORD>& offsets, DWORD value) {
  auto* base = reinterpret_cast<const BYTE*>(module);
  for (DWORD at : offsets)
    if (*reinterpret_cast<const DWORD*>(base + at) != value) return false;
  return true;
}

DWORD WINAPI BriefThread(void*) {
  Sleep(10);
  return 0;
}

DWORD WINAPI WaitingThread(void* event) {
  WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
  return 0;
}

TEST(EntryRoutine, KeepsModuleAndMessageAcrossThreadNotifications) {
  // A thread that exists before the load and ends after it: its detach
  // reaches the library without a matching attach.
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE early = CreateThread(nullptr, 0, WaitingThread, release, 0, nullptr);
  ASSERT_NE(early, nullptr);

  test_support::ExtensionLibrary library;
  HMODULE module = library.Module();
  ASSERT_NE(module, nullptr);
  const DWORD moduleValue = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(module));
  const UINT message = RegisterWindowMessageA("MIRVOMSG_INST");
  ASSERT_GE(message, 0xC000u);

  std::vector<DWORD> moduleWords = WordsHolding(module, moduleValue);
  std::vector<DWORD> messageWords = WordsHolding(module, message);
  EXPECT_FALSE(moduleWords.empty()) << "no data word holds the module handle";
  EXPECT_FALSE(messageWords.empty()) << "no data word holds the MIRVOMSG_INST id";

  HANDLE threads[6];
  for (HANDLE& t : threads) t = CreateThread(nullptr, 0, BriefThread, nullptr, 0, nullptr);
  WaitForMultipleObjects(6, threads, TRUE, INFINITE);
  for (HANDLE t : threads) CloseHandle(t);
  SetEvent(release);
  WaitForSingleObject(early, INFINITE);
  CloseHandle(early);
  CloseHandle(release);

  EXPECT_TRUE(AllStillHold(module, moduleWords, moduleValue));
  EXPECT_TRUE(AllStillHold(module, messageWords, message));
  // Registering the name again gives the same id: the value stays valid.
  EXPECT_EQ(RegisterWindowMessageA("MIRVOMSG_INST"), message);
}

}  // namespace
