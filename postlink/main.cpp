// mirvo-postlink <image>
//   The steps after the link of a MirvoDst.exe image, in place: its
//   resources made read-only and its base relocations moved into a read-only
//   section's last page (post_link.h). Prints one line per step. A file the
//   steps do not apply to is left exactly as it is.
// Exit code 0 done (changed or not), 1 refused (the file is malformed or
// cannot be read or written), 2 wrong arguments.
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>

#include "postlink/post_link.h"

namespace {

bool ReadWhole(const std::string& path, ImageBytes* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Beside the file, then renamed over it: an interrupted build leaves the
// linker's image or the finished one, never half of each.
bool WriteWhole(const std::string& path, const ImageBytes& bytes) {
  const std::string temporary = path + ".postlink";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      remove(temporary.c_str());
      return false;
    }
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mirvo-postlink <image>\n");
    return 2;
  }
  const std::string path = argv[1];
  ImageBytes bytes;
  if (!ReadWhole(path, &bytes)) {
    fprintf(stderr, "mirvo-postlink: %s: cannot be read\n", path.c_str());
    return 1;
  }
  const PostLinkResult result = PostLink(&bytes);
  for (const StepResult& step : result.steps) {
    if (step.outcome == StepOutcome::kMalformed) {
      fprintf(stderr, "mirvo-postlink: %s: refused, %s\n", path.c_str(), step.said.c_str());
      return 1;
    }
    printf("mirvo-postlink: %s: %s\n", path.c_str(), step.said.c_str());
  }
  if (result.changed && !WriteWhole(path, bytes)) {
    fprintf(stderr, "mirvo-postlink: %s: cannot be written\n", path.c_str());
    return 1;
  }
  return 0;
}
