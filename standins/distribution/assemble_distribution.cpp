// assemble-distribution <layout> <output-folder> [file=source ...]
// Writes the stand-in distribution: every file of the layout at its exact
// size, from a built stand-in (padded with zero bytes) or from filler bytes
// that depend only on the file's name, plus listing.txt for the packer.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Filler(const std::string& name, size_t size) {
  uint32_t state = 2166136261u;  // FNV-1a of the name seeds a xorshift
  for (unsigned char c : name) state = (state ^ c) * 16777619u;
  if (state == 0) state = 1;
  std::vector<unsigned char> bytes(size);
  for (auto& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<unsigned char>(state >> 24);
  }
  return bytes;
}

bool ReadAll(const std::string& path, std::vector<unsigned char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: assemble-distribution <layout> <out> [file=source ...]\n");
    return 2;
  }
  std::map<std::string, std::string> sources;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "assemble-distribution: expected file=source, got %s\n", argv[i]);
      return 2;
    }
    sources[arg.substr(0, eq)] = arg.substr(eq + 1);
  }

  std::ifstream layout(argv[1]);
  if (!layout) {
    std::fprintf(stderr, "assemble-distribution: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string out = argv[2];
  mkdir(out.c_str(), 0755);
  std::ostringstream listing;
  std::string line;
  while (std::getline(layout, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string path;
    size_t size = 0;
    if (!(fields >> path >> size)) continue;
    std::vector<unsigned char> bytes;
    auto source = sources.find(path);
    if (source != sources.end()) {
      if (!ReadAll(source->second, &bytes)) {
        std::fprintf(stderr, "assemble-distribution: cannot read %s\n", source->second.c_str());
        return 1;
      }
      if (bytes.size() > size) {
        std::fprintf(stderr, "assemble-distribution: %s is %zu bytes, more than the %zu of %s\n",
                     source->second.c_str(), bytes.size(), size, path.c_str());
        return 1;
      }
      bytes.resize(size, 0);
    } else {
      bytes = Filler(path, size);
    }
    mkdir((out + "/" + path.substr(0, path.find('/'))).c_str(), 0755);
    std::ofstream file(out + "/" + path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::fprintf(stderr, "assemble-distribution: cannot write %s\n", path.c_str());
      return 1;
    }
    listing << path << "\n";
  }
  std::ofstream(out + "/listing.txt", std::ios::trunc) << listing.str();
  return 0;
}
