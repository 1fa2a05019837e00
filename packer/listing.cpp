#include "packer/listing.h"
#include "packer/listing_line.h"

#include <ctype.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool ReadBytes(const std::string& path, std::vector<unsigned char>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9, in any letter case and with
// any extension, name devices on Windows: no file can have such a name.
bool IsDeviceName(const std::string& name) {
  std::string base = Lower(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

bool IsCarryableName(const std::string& name, std::string* why) {
  if (name.empty()) return *why = "empty name", false;
  if (name.size() > 15) return *why = "name longer than 15 characters", false;
  if (name == "." || name == "..") return *why = "name is . or ..", false;
  for (unsigned char c : name) {
    if (c == '/') return *why = "name contains a path separator", false;
    if (c == '\\') {
      return *why = "name contains a backslash, a path separator (use / between folder and file)",
             false;
    }
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      return *why = std::string("name contains a control character (") + code +
                    (c == '\t' ? ", a tab" : "") + ")",
             false;
    }
    if (c > 0x7E) return *why = "name is not plain printable ASCII", false;
    if (std::string("<>:\"|?*").find(static_cast<char>(c)) != std::string::npos)
      return *why = "name contains a character Windows refuses in file names", false;
  }
  if (name.back() == ' ' || name.back() == '.')
    return *why = "name ends with a blank or a dot", false;
  if (IsDeviceName(name)) {
    return *why = "name is a Windows device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9), "
                  "which no file can have",
           false;
  }
  return true;
}

bool CheckListing(const std::string& listingPath, Listing* listing, std::string* error) {
  std::ifstream in(listingPath);
  if (!in) return *error = "cannot read the listing " + listingPath, false;
  const std::string base = FolderOf(listingPath);

  std::string line;
  uint64_t totalBytes = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!TakeListingLine(&line)) continue;
    auto refuse = [&](const std::string& why) {
      *error = listingPath + ":" + std::to_string(number) + ": " + why + ": " + line;
      return false;
    };

    // A byte order mark is invisible in a message: name it.
    if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      return refuse("the listing starts with a UTF-8 byte order mark (EF BB BF); save it without "
                    "one");
    }
    if (line[0] == '/' || line[0] == '\\' ||
        (line.size() > 1 && line[1] == ':' && isalpha(static_cast<unsigned char>(line[0])))) {
      return refuse("absolute path: every line is folder/file, relative to the listing's own "
                    "folder");
    }
    size_t slash = line.find('/');
    if (slash == std::string::npos && line.find('\\') != std::string::npos)
      return refuse("a backslash between folder and file: use / between folder and file");
    if (slash == std::string::npos)
      return refuse("expected folder/file (every file lies in a folder)");
    std::string folderName = line.substr(0, slash);
    std::string fileName = line.substr(slash + 1);
    std::string why;
    if (!IsCarryableName(folderName, &why)) return refuse("folder " + why);
    if (!IsCarryableName(fileName, &why)) return refuse("file " + why);
    std::string source = base + "/" + line;
    if (source.find('"') != std::string::npos) return refuse("path contains a double quote");

    ListedFolder* folder = nullptr;
    for (auto& f : listing->folders) {
      if (f.name == folderName) folder = &f;
      else if (Lower(f.name) == Lower(folderName))
        return refuse("folder differs only in letter case from " + f.name);
    }
    if (folder == nullptr) {
      listing->folders.push_back({folderName, {}, {}});
      folder = &listing->folders.back();
    }
    if (!folder->lowerNames.insert(Lower(fileName)).second)
      return refuse("duplicate name in folder");

    if (listing->fileCount + 1 > kMaxDistributiveFiles)
      return refuse("more than " + std::to_string(kMaxDistributiveFiles) +
                    " files, the most the launcher can carry");
    struct stat info;
    if (stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      return refuse("missing or unreadable file " + source);
    totalBytes += static_cast<uint64_t>(info.st_size);
    if (totalBytes > kMaxDistributiveBytes)
      return refuse("total size passes " + std::to_string(kMaxDistributiveBytes) +
                    " bytes (1 GiB), the most the launcher can carry");
    listing->fileCount += 1;
    folder->files.push_back({fileName, source, static_cast<uint64_t>(info.st_size), {}});
  }
  if (listing->fileCount == 0) return *error = "the listing names no files: " + listingPath, false;
  // The launcher starts disk1\setup.exe of the expanded tree (letter case
  // aside): without it nothing would run.
  bool hasSetup = false;
  for (const ListedFolder& folder : listing->folders) {
    if (Lower(folder.name) != "disk1") continue;
    for (const ListedFile& file : folder.files) hasSetup = hasSetup || Lower(file.name) == "setup.exe";
  }
  if (!hasSetup) {
    return *error = "the listing has no disk1/setup.exe, the program the launcher starts: " +
                    listingPath,
           false;
  }
  // The progress bar divides by the byte total.
  if (totalBytes == 0)
    return *error = "the listing's files are all empty: " + listingPath, false;
  listing->byteCount = static_cast<uint32_t>(totalBytes);
  return true;
}

bool LoadListingBytes(Listing* listing, std::string* error) {
  // A file whose size changed since the check (one that grew could pass a
  // limit) is refused like an unreadable one.
  for (auto& folder : listing->folders)
    for (auto& file : folder.files)
      if (!ReadBytes(file.source, &file.bytes) || file.bytes.size() != file.size)
        return *error = "cannot read " + file.source + " whole", false;
  return true;
}

bool ReadListing(const std::string& listingPath, Listing* listing, std::string* error) {
  // Bytes are read only once the whole listing has passed its checks, so an
  // oversized distribution is refused without being loaded.
  return CheckListing(listingPath, listing, error) && LoadListingBytes(listing, error);
}
