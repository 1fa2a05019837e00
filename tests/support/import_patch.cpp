#include "tests/support/import_patch.h"

#include <gtest/gtest.h>

#include <string.h>

#include "tests/support/call_fault.h"

namespace test_support {
namespace {

template <typename T>
T* At(BYTE* base, DWORD rva) {
  return reinterpret_cast<T*>(base + rva);
}

// The loader has read this image already, so its headers are sound; what is
// checked is only that it is a PE32 image with an import directory.
IMAGE_IMPORT_DESCRIPTOR* ImportDescriptors(BYTE* base) {
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  auto* nt = At<IMAGE_NT_HEADERS32>(base, dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE ||
      nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
      nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_IMPORT)
    return nullptr;
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0 || imports.Size == 0) return nullptr;
  return At<IMAGE_IMPORT_DESCRIPTOR>(base, imports.VirtualAddress);
}

// A write to a slot the loader may have left read-only, as one pointer-sized
// exchange, so that a thread calling through it meanwhile sees the old or
// the new function, never half of each.
bool WriteSlot(void** slot, const void* value) {
  DWORD oldProtection = 0;
  if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &oldProtection)) return false;
  InterlockedExchangePointer(slot, const_cast<void*>(value));
  DWORD ignored = 0;
  VirtualProtect(slot, sizeof(*slot), oldProtection, &ignored);
  return true;
}

}  // namespace

ImportPatch* ImportPatch::live_ = nullptr;

ImportPatch::ImportPatch(const char* library, const char* function, const void* replacement,
                         HMODULE module)
    : replacement_(replacement) {
  BYTE* base = reinterpret_cast<BYTE*>(module != nullptr ? module : GetModuleHandleA(nullptr));
  IMAGE_IMPORT_DESCRIPTOR* descriptor = base == nullptr ? nullptr : ImportDescriptors(base);
  for (; descriptor != nullptr && descriptor->Name != 0; ++descriptor) {
    if (lstrcmpiA(At<char>(base, descriptor->Name), library) != 0) continue;
    // The names are read from the lookup table: the loader has overwritten
    // the address table's copy with the functions' addresses. A descriptor
    // without a lookup table (old linkers) cannot be searched by name.
    if (descriptor->OriginalFirstThunk == 0) continue;
    auto* names = At<IMAGE_THUNK_DATA32>(base, descriptor->OriginalFirstThunk);
    auto* addresses = At<IMAGE_THUNK_DATA32>(base, descriptor->FirstThunk);
    for (int i = 0; names[i].u1.AddressOfData != 0; ++i) {
      if (IMAGE_SNAP_BY_ORDINAL32(names[i].u1.Ordinal)) continue;
      auto* byName = At<IMAGE_IMPORT_BY_NAME>(base, names[i].u1.AddressOfData);
      if (strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      if (slotCount_ == kMaxSlots) break;
      slots_[slotCount_++] = reinterpret_cast<void**>(&addresses[i].u1.Function);
    }
  }
  if (slotCount_ == 0) {
    ADD_FAILURE() << "cannot patch " << library << "!" << function
                  << ": the module does not import it by name (a function found with "
                     "GetProcAddress, or a module that never calls it)";
    return;
  }
  previous_ = *slots_[0];
  for (int i = 0; i < slotCount_; ++i) {
    if (!WriteSlot(slots_[i], replacement_)) {
      ADD_FAILURE() << "cannot write the import slot of " << function << ": error "
                    << GetLastError();
    }
  }
  next_ = live_;
  live_ = this;
}

ImportPatch::~ImportPatch() {
  if (slotCount_ == 0) return;
  for (ImportPatch** link = &live_; *link != nullptr; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  // A later patch of this slot still in place passes its calls on to this
  // one's replacement: it passes them on to what this one did from now on.
  for (ImportPatch* later = live_; later != nullptr; later = later->next_) {
    if (later->slots_[0] == slots_[0] && later->previous_ == replacement_) {
      later->previous_ = previous_;
      return;
    }
  }
  for (int i = 0; i < slotCount_; ++i) {
    if (*slots_[i] != replacement_) {
      ADD_FAILURE() << "an import slot was changed by something other than an ImportPatch "
                       "while patched; it is left as it is";
      continue;
    }
    WriteSlot(slots_[i], previous_);
  }
}

void ReportCallFaultsExhausted(const char* function) {
  ADD_FAILURE() << "cannot make " << function
                << " fail: as many faults of its function type are in place as CallFault has "
                   "replacements for";
}

}  // namespace test_support
