#include "tests/support/process_environment.h"

#include <vector>

namespace test_support {

namespace {

// The 32-bit layouts: PROCESS_BASIC_INFORMATION, PEB.ProcessParameters and
// RTL_USER_PROCESS_PARAMETERS.Environment (the test programs are 32-bit, and
// so is every process they read).
struct BasicInformation {
  LONG exitStatus;
  void* peb;
  ULONG_PTR affinityMask;
  LONG basePriority;
  ULONG_PTR processId;
  ULONG_PTR parentProcessId;
};
constexpr ULONG kProcessBasicInformation = 0;
constexpr SIZE_T kParametersInPeb = 0x10;
constexpr SIZE_T kEnvironmentInParameters = 0x48;
// Read page by page: the block may end right before memory that cannot be read.
constexpr SIZE_T kPage = 4096;

typedef LONG(WINAPI* QueryInformationProcess)(HANDLE, ULONG, PVOID, ULONG, PULONG);

class ProcessHandle {
 public:
  explicit ProcessHandle(DWORD id)
      : handle_(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id)) {}
  ~ProcessHandle() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool ReadPointer(HANDLE process, const void* at, void** value) {
  SIZE_T read = 0;
  return ReadProcessMemory(process, at, value, sizeof *value, &read) && read == sizeof *value;
}

// The environment block, up to and including its closing empty entry.
bool ReadBlock(HANDLE process, const BYTE* at, std::wstring* block) {
  std::vector<BYTE> bytes;
  for (;;) {
    const SIZE_T room = kPage - reinterpret_cast<ULONG_PTR>(at + bytes.size()) % kPage;
    const size_t before = bytes.size();
    bytes.resize(before + room);
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, at + before, bytes.data() + before, room, &read) ||
        read != room)
      return false;
    const size_t chars = bytes.size() / sizeof(wchar_t);
    const wchar_t* text = reinterpret_cast<const wchar_t*>(bytes.data());
    for (size_t i = 1; i < chars; ++i) {
      if (text[i] == L'\0' && text[i - 1] == L'\0') {
        block->assign(text, i + 1);
        return true;
      }
    }
    if (bytes.size() > (1u << 20)) return false;  // no end in sight: not a block
  }
}

std::string Ansi(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

VariableRead ReadProcessVariable(DWORD processId, const char* name, std::string* value) {
  static QueryInformationProcess query = reinterpret_cast<QueryInformationProcess>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess"));
  ProcessHandle process(processId);
  if (query == nullptr || process.Get() == nullptr) return VariableRead::kUnreadable;
  BasicInformation basic{};
  if (query(process.Get(), kProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
      basic.peb == nullptr)
    return VariableRead::kUnreadable;
  void* parameters = nullptr;
  void* environment = nullptr;
  std::wstring block;
  if (!ReadPointer(process.Get(), static_cast<BYTE*>(basic.peb) + kParametersInPeb, &parameters) ||
      parameters == nullptr ||
      !ReadPointer(process.Get(), static_cast<BYTE*>(parameters) + kEnvironmentInParameters,
                   &environment) ||
      environment == nullptr || !ReadBlock(process.Get(), static_cast<BYTE*>(environment), &block))
    return VariableRead::kUnreadable;

  const std::string wanted = std::string(name) + "=";
  for (size_t at = 0; at < block.size() && block[at] != L'\0';) {
    const size_t end = block.find(L'\0', at);
    const std::string entry = Ansi(block.substr(at, end - at));
    // Entries such as "=C:=C:\..." start with '=': never a name asked for.
    if (entry.size() >= wanted.size() &&
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, entry.c_str(),
                       static_cast<int>(wanted.size()), wanted.c_str(),
                       static_cast<int>(wanted.size())) == CSTR_EQUAL) {
      *value = entry.substr(wanted.size());
      return VariableRead::kFound;
    }
    at = end + 1;
  }
  return VariableRead::kAbsent;
}

}  // namespace test_support
