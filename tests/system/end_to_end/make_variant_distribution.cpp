// make-variant-distribution <distribution> <out> <change> <folder/file>
// Copies a distribution (its listing.txt and every file it names) and changes
// one file, for launchers that must meet a broken distribution:
//   flip-byte      one byte in the middle of the file inverted
//   not-a-program  the file's bytes replaced by text of the same length
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "packer/listing_line.h"

namespace fs = std::filesystem;

namespace {

bool ReadBytes(const fs::path& path, std::vector<char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteBytes(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool Change(const std::string& change, std::vector<char>* bytes) {
  if (bytes->empty()) return false;
  if (change == "flip-byte") {
    (*bytes)[bytes->size() / 2] ^= static_cast<char>(0xFF);
    return true;
  }
  if (change == "not-a-program") {
    static const char kText[] = "This is not a program. ";
    for (size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = kText[i % (sizeof kText - 1)];
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make-variant-distribution <distribution> <out> <change> <entry>\n");
    return 2;
  }
  const fs::path source = argv[1], out = argv[2];
  const std::string change = argv[3], changed = argv[4];
  std::ifstream listing(source / "listing.txt");
  if (!listing) {
    std::fprintf(stderr, "no listing in %s\n", argv[1]);
    return 1;
  }
  std::error_code error;
  fs::remove_all(out, error);
  fs::create_directories(out);
  std::ofstream copy(out / "listing.txt");
  bool found = false;
  for (std::string line; std::getline(listing, line);) {
    copy << line << "\n";
    if (!TakeListingLine(&line)) continue;
    std::vector<char> bytes;
    if (!ReadBytes(source / line, &bytes)) {
      std::fprintf(stderr, "cannot read %s\n", line.c_str());
      return 1;
    }
    if (line == changed) {
      if (!Change(change, &bytes)) {
        std::fprintf(stderr, "cannot apply %s to %s\n", change.c_str(), line.c_str());
        return 1;
      }
      found = true;
    }
    fs::create_directories((out / line).parent_path());
    if (!WriteBytes(out / line, bytes)) {
      std::fprintf(stderr, "cannot write %s\n", line.c_str());
      return 1;
    }
  }
  if (!found) {
    std::fprintf(stderr, "%s is not in the listing\n", changed.c_str());
    return 1;
  }
  return 0;
}
