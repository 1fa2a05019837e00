// A layout that is killed at a chosen step: the launcher's own layout of the
// files a launcher carries, ended by TerminateProcess from inside its
// progress callback once the chosen count of files is written, as a kill
// from outside would end it (no clean-up runs).
//   layout_stopper.exe <launcher> <folder> <files>
// Exit code 99 when it was killed there; 1 when it could not start; the
// layout's error otherwise.
#include <windows.h>

#include <stdlib.h>

#include "launcher/layout/layout.h"
#include "launcher/payload/distributive_manifest.h"

namespace {

constexpr UINT kKilled = 99;

BOOL KillOnStep(void* context, ExpandProgress* progress) {
  if (progress->filesDone >= *static_cast<unsigned*>(context)) {
    TerminateProcess(GetCurrentProcess(), kKilled);
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 1;
  HMODULE launcher = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  DistributiveList tree;
  if (launcher == nullptr || !BuildDistributiveList(tree, kDistributiveTop, kDistributiveTopCount))
    return 1;
  LayoutFolder layout;
  size_t limit = 0;
  if (!NameLayoutFolder(argv[2], tree, &layout, &limit)) return 1;
  unsigned files = static_cast<unsigned>(strtoul(argv[3], nullptr, 10));
  ExpandProgress progress = {0, 0};
  return 100 + static_cast<int>(LayOut(tree, &layout, launcher, KillOnStep, &files, &progress));
}
