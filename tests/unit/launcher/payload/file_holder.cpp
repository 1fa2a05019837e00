// Keeps a file in use for a while, the way other programs do while the
// launcher cleans up, then ends:
//   file_holder hold <path> <ready event> <ms>  opens <path> without delete
//                                               sharing
//   file_holder share <path> <ready event> <ms> opens <path> with delete
//                                               sharing: it can be deleted,
//                                               but stays until it is closed
//   file_holder run <ready event> <ms>          only runs: its own image is
//                                               the file in use
// Both signal the named event once the file is in use.
#include <windows.h>

#include <stdlib.h>

namespace {

bool SignalReady(const char* eventName) {
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName);
  if (ready == nullptr) return false;
  SetEvent(ready);
  CloseHandle(ready);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool share = argc == 5 && lstrcmpA(argv[1], "share") == 0;
  if (share || (argc == 5 && lstrcmpA(argv[1], "hold") == 0)) {
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | (share ? FILE_SHARE_DELETE : 0);
    HANDLE file = CreateFileA(argv[2], GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    if (!SignalReady(argv[3])) return 3;
    Sleep(static_cast<DWORD>(atoi(argv[4])));
    CloseHandle(file);
    return 0;
  }
  if (argc == 4 && lstrcmpA(argv[1], "run") == 0) {
    if (!SignalReady(argv[2])) return 3;
    Sleep(static_cast<DWORD>(atoi(argv[3])));
    return 0;
  }
  return 1;
}
