// A built MirvoDst.exe against the listing it was packed from: the manifest
// agrees with the listing, the packer's summary and the totals; the program
// carries that manifest and exactly the summary's resources; and a whole
// expansion of its embedded files writes every listed file byte for byte.
// Built once per packed distribution (see CMakeLists.txt), so it holds for
// the packager's own distribution whatever it is.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "distributive_totals.h"
#include "launcher/payload/distributive_checksum.h"
#include "launcher/payload/distributive_limits.h"
#include "launcher/payload/distributive_manifest.h"
#include "launcher/payload/expand_tree.h"
#include "tests/support/data_file_module.h"
#include "tests/support/dialog_answerer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_thread.h"

using namespace test_support;

namespace {

constexpr const char kLauncherCaption[] = "Velandrisca Installation";

// A host path as Wine shows it, through Z: (the host's root).
std::string HostPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

std::string ListingFolder() {
  std::string listing = MIRVO_CHECK_LISTING;
  return listing.substr(0, listing.find_last_of('/'));
}

struct PackedFile {
  std::string path;  // folder\name
  uint32_t size;
  uint32_t checksum;
  UINT resourceId;
  bool operator==(const PackedFile& o) const {
    return path == o.path && size == o.size && checksum == o.checksum &&
           resourceId == o.resourceId;
  }
};

void PrintTo(const PackedFile& f, std::ostream* os) {
  *os << f.resourceId << " " << f.path << " " << f.size << " " << f.checksum;
}

// The listing's files as folder\name, in its order; blank lines and trailing
// blanks are skipped as the packer skips them.
std::vector<std::string> ListedFiles() {
  std::string text;
  EXPECT_TRUE(ReadFileBytes(HostPath(MIRVO_CHECK_LISTING), &text));
  std::vector<std::string> files;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty()) continue;
    std::replace(line.begin(), line.end(), '/', '\\');
    files.push_back(line);
  }
  return files;
}

std::string ListedFileHostPath(const std::string& listed) {
  std::string relative = listed;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return ListingFolder() + "/" + relative;
}

// distributive_summary.txt: "<files> files, <bytes> bytes", then one line
// "<id> <folder>\<name> <size> 0x<checksum>" per file (a name may hold blanks).
struct Summary {
  unsigned long files = 0, bytes = 0;
  std::vector<PackedFile> entries;
};

Summary ReadSummary() {
  Summary summary;
  std::string text;
  EXPECT_TRUE(ReadFileBytes(HostPath(MIRVO_CHECK_SUMMARY), &text));
  std::istringstream lines(text);
  std::string line;
  if (std::getline(lines, line)) {
    EXPECT_EQ(sscanf(line.c_str(), "%lu files, %lu bytes", &summary.files, &summary.bytes), 2)
        << line;
  }
  while (std::getline(lines, line)) {
    size_t first = line.find(' ');
    size_t last = line.rfind(' ');
    size_t beforeLast = line.rfind(' ', last - 1);
    if (first == std::string::npos || beforeLast == std::string::npos || beforeLast <= first) {
      ADD_FAILURE() << "summary line: " << line;
      continue;
    }
    PackedFile f;
    f.resourceId = static_cast<UINT>(strtoul(line.c_str(), nullptr, 10));
    f.path = line.substr(first + 1, beforeLast - first - 1);
    f.size = static_cast<uint32_t>(strtoul(line.c_str() + beforeLast + 1, nullptr, 10));
    f.checksum = static_cast<uint32_t>(strtoul(line.c_str() + last + 1, nullptr, 16));
    summary.entries.push_back(f);
  }
  return summary;
}

// The run-time tree's files, in expansion order.
void CollectFiles(const DistributiveList& list, const std::string& prefix,
                  std::vector<PackedFile>* out) {
  for (const DistributiveNode* n = list.head; n != nullptr; n = n->next) {
    std::string path = prefix.empty() ? std::string(n->name) : prefix + "\\" + n->name;
    if (n->children != nullptr) {
      CollectFiles(*n->children, path, out);
    } else {
      out->push_back({path, n->size, n->checksum, n->resourceId});
    }
  }
}

class Tree {
 public:
  // The list frees its nodes itself as it goes.
  Tree() { ok_ = BuildDistributiveList(top_, kDistributiveTop, kDistributiveTopCount); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  bool ok() const { return ok_; }
  const DistributiveList& top() const { return top_; }
  std::vector<PackedFile> Files() const {
    std::vector<PackedFile> files;
    CollectFiles(top_, "", &files);
    return files;
  }

 private:
  DistributiveList top_;
  bool ok_ = false;
};

// The launcher's image without its resource section: where the compiled-in
// manifest lies (the payload would make a search through the file slow).
std::string ImageWithoutResources(const std::string& path) {
  std::string image;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return image;
  auto readAt = [&](DWORD offset, void* buffer, DWORD size) {
    DWORD got = 0;
    return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset &&
           ReadFile(file, buffer, size, &got, nullptr) && got == size;
  };
  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS32 nt{};
  if (readAt(0, &dos, sizeof dos) && readAt(dos.e_lfanew, &nt, sizeof nt)) {
    DWORD sectionTable = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                         nt.FileHeader.SizeOfOptionalHeader;
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      IMAGE_SECTION_HEADER section{};
      if (!readAt(sectionTable + i * sizeof section, &section, sizeof section)) break;
      if (strncmp(reinterpret_cast<const char*>(section.Name), ".rsrc", 8) == 0) continue;
      std::string bytes(section.SizeOfRawData, '\0');
      if (!bytes.empty() && readAt(section.PointerToRawData, &bytes[0], section.SizeOfRawData))
        image += bytes;
    }
  }
  CloseHandle(file);
  return image;
}

// A manifest record as the compiler lays it out, up to its children pointer
// (an address): the name NUL-padded, size, checksum, resource id.
std::string RecordBytes(const char* name, uint32_t size, uint32_t checksum, uint16_t id) {
  char record[offsetof(DistributiveEntry, children)] = {};
  memcpy(record + offsetof(DistributiveEntry, name), name,
         std::min<size_t>(strlen(name), sizeof(DistributiveEntry::name) - 1));
  memcpy(record + offsetof(DistributiveEntry, size), &size, sizeof size);
  memcpy(record + offsetof(DistributiveEntry, checksum), &checksum, sizeof checksum);
  memcpy(record + offsetof(DistributiveEntry, resourceId), &id, sizeof id);
  return std::string(record, sizeof record);
}

void CollectRecords(const DistributiveList& list, std::vector<std::string>* out) {
  for (const DistributiveNode* n = list.head; n != nullptr; n = n->next) {
    out->push_back(RecordBytes(n->name, n->size, n->checksum, n->resourceId));
    if (n->children != nullptr) CollectRecords(*n->children, out);
  }
}

BOOL CALLBACK CollectResourceId(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
  if (IS_INTRESOURCE(name)) {
    reinterpret_cast<std::set<UINT>*>(ids)->insert(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  } else {
    reinterpret_cast<std::set<UINT>*>(ids)->insert(0);  // a named resource: never the packer's
  }
  return TRUE;
}

BOOL GoOn(void*, ExpandProgress*) { return TRUE; }

unsigned CountFiles(const std::string& folder) {
  unsigned count = 0;
  for (const std::string& below : TreeBelow(folder)) {
    DWORD attributes = GetFileAttributesA((folder + "\\" + below).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
  }
  return count;
}

TEST(PackagedDistribution, ManifestAgreesWithTheListingTheSummaryAndTheTotals) {
  Tree tree;
  ASSERT_TRUE(tree.ok());
  const std::vector<PackedFile> files = tree.Files();

  // Expansion order is the listing's order.
  std::vector<std::string> paths;
  for (const PackedFile& f : files) paths.push_back(f.path);
  EXPECT_EQ(paths, ListedFiles());

  // Sizes and checksums are those of the listed files' bytes.
  uint64_t bytes = 0;
  for (const PackedFile& f : files) {
    std::string content;
    ASSERT_TRUE(ReadFileBytes(HostPath(ListedFileHostPath(f.path)), &content)) << f.path;
    EXPECT_EQ(f.size, content.size()) << f.path;
    EXPECT_EQ(f.checksum, DistributiveChecksum(content.data(), content.size())) << f.path;
    bytes += f.size;
  }

  // The summary says the same, file by file, and ids run 1024, 1025, ... in
  // stored order (the reverse of expansion order).
  Summary summary = ReadSummary();
  std::vector<PackedFile> byId = files;
  std::sort(byId.begin(), byId.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.resourceId < b.resourceId; });
  EXPECT_EQ(byId, summary.entries);
  for (size_t i = 0; i < byId.size(); ++i) EXPECT_EQ(byId[i].resourceId, kFirstDistributiveResourceId + i);

  // The totals the launcher was compiled with.
  EXPECT_EQ(kDistributiveFileCount, files.size());
  EXPECT_EQ(kDistributiveByteCount, bytes);
  EXPECT_EQ(summary.files, files.size());
  EXPECT_EQ(summary.bytes, bytes);

  // A folder's size is its number of children.
  for (const DistributiveNode* folder = tree.top().head; folder; folder = folder->next) {
    ASSERT_NE(folder->children, nullptr) << folder->name;
    uint32_t children = 0;
    for (const DistributiveNode* n = folder->children->head; n; n = n->next) ++children;
    EXPECT_EQ(folder->size, children) << folder->name;
  }
}

TEST(PackagedDistribution, LauncherCarriesTheManifestAndExactlyItsResources) {
  test_support::DataFileModule launcher(HostPath(MIRVO_CHECK_LAUNCHER));
  ASSERT_NE(launcher.Get(), nullptr) << MIRVO_CHECK_LAUNCHER;
  Tree tree;
  ASSERT_TRUE(tree.ok());
  const std::vector<PackedFile> files = tree.Files();

  std::set<UINT> ids;
  EnumResourceNamesA(launcher.Get(), MAKEINTRESOURCEA(kDistributiveResourceType),
                     CollectResourceId, reinterpret_cast<LONG_PTR>(&ids));
  std::set<UINT> expected;
  for (const PackedFile& f : files) expected.insert(f.resourceId);
  EXPECT_EQ(ids, expected) << "the embedded files are the manifest's, no more and no fewer";

  // An empty file is carried as one byte: the launcher takes a resource of
  // size 0 for a damaged one.
  for (const PackedFile& f : files) {
    HRSRC found = FindResourceA(launcher.Get(), MAKEINTRESOURCEA(f.resourceId),
                                MAKEINTRESOURCEA(kDistributiveResourceType));
    ASSERT_NE(found, nullptr) << f.path;
    EXPECT_EQ(SizeofResource(launcher.Get(), found), std::max<uint32_t>(f.size, 1)) << f.path;
  }

  // The program's own compiled-in manifest holds every record of this one.
  const std::string image = ImageWithoutResources(HostPath(MIRVO_CHECK_LAUNCHER));
  ASSERT_FALSE(image.empty());
  std::vector<std::string> records;
  CollectRecords(tree.top(), &records);
  for (const std::string& record : records)
    EXPECT_NE(image.find(record), std::string::npos) << "no manifest record for " << record.c_str();
}

TEST(PackagedDistribution, WholeExpansionWritesEveryListedFileByteForByte) {
  test_support::DataFileModule launcher(HostPath(MIRVO_CHECK_LAUNCHER));
  ASSERT_NE(launcher.Get(), nullptr) << MIRVO_CHECK_LAUNCHER;
  Tree tree;
  ASSERT_TRUE(tree.ok());

  TempFolder base;
  const std::string root = base.Join("~mirvo.tmp");
  ExpandProgress progress{};
  const LauncherError error =
      ExpandTree(tree.top(), root.c_str(), launcher.Get(), GoOn, nullptr, &progress);
  EXPECT_EQ(error, LauncherError::kNone) << "the expansion stopped: " << ErrorRow(error).text;
  EXPECT_EQ(progress.filesDone, kDistributiveFileCount);
  EXPECT_EQ(progress.bytesDone, kDistributiveByteCount);

  const std::vector<std::string> listed = ListedFiles();
  for (const std::string& path : listed) {
    std::string written, original;
    ASSERT_TRUE(ReadFileBytes(root + "\\" + path, &written)) << path << " not written";
    ASSERT_TRUE(ReadFileBytes(HostPath(ListedFileHostPath(path)), &original)) << path;
    EXPECT_TRUE(written == original) << path << " differs from the listing's file";
  }
  EXPECT_EQ(CountFiles(root), listed.size()) << "nothing but the listed files";
}

}  // namespace
