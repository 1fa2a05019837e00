// make-growth-distribution <out folder> <megabytes>
// Writes a distribution of the given size for the cost-growth benchmark:
// files of 256 KiB of pseudo-random bytes (the same on every run), dealt over
// disk1..disk4 in turn, and its listing.txt.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-growth-distribution <out folder> <megabytes>\n");
    return 2;
  }
  const fs::path out = argv[1];
  const long megabytes = std::atol(argv[2]);
  constexpr size_t kFileBytes = 256 * 1024;
  const long files = megabytes * 4;
  std::vector<char> bytes(kFileBytes);
  uint32_t x = 0x12345678u;
  std::string listing;
  for (long i = 0; i < files; ++i) {
    std::string folder = "disk" + std::to_string(1 + i % 4);
    char name[32];
    // The first file is the setup program the launcher starts (by name).
    std::snprintf(name, sizeof name, i == 0 ? "setup.exe" : "part%05d.bin", static_cast<int>(i));
    fs::create_directories(out / folder);
    for (char& b : bytes) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      b = static_cast<char>(x >> 11);
    }
    fs::path path = out / folder / name;
    // Rewritten only when missing, so that a rebuild does not repack.
    if (!fs::exists(path) || fs::file_size(path) != kFileBytes) {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!file) return 1;
    }
    listing += folder + "/" + name + "\n";
  }
  // The packer groups the files by folder, in the order the folders first
  // appear, so the listing stays in the order the files were dealt. Like the
  // files, it is rewritten only when it changes: its time stamp is what the
  // packing step of the build waits on.
  std::string current;
  {
    std::ifstream in(out / "listing.txt", std::ios::binary);
    current.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (current != listing) {
    std::ofstream file(out / "listing.txt", std::ios::binary | std::ios::trunc);
    file << listing;
    if (!file) return 1;
  }
  return 0;
}
