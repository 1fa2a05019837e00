// The anchors of the setup-end measure: a program that opens a process by its
// id, says it is ready (the file named second), waits on the handle and ends;
// given a folder as well, it removes that folder's files and folders first,
// the work the launcher does once the setup has ended.
#include <windows.h>

#include <stdlib.h>
#include <string>

namespace {

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(atoi(argv[1])));
  if (process == nullptr) return 3;
  HANDLE ready = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 4;
  CloseHandle(ready);
  WaitForSingleObject(process, INFINITE);
  if (argc == 4) RemoveTree(argv[3]);
  return 0;
}
