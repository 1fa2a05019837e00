#include "launcher/source/source_check.h"

#include "common/ascii_name.h"
#include "common/bounded_text.h"
#include "launcher/payload/distributive_checksum.h"

namespace {

constexpr DWORD kBlock = 16;

// The checksum runs from the start of the file: its shift is back at 0 at
// every 16th byte, and all that the sum so far passes on to the bytes after
// such a boundary is its parity. A piece is summed with a block in front
// whose first byte is that parity and whose other bytes are 0: the block
// adds the parity and nothing else and leaves the shift at 0, so the piece
// is summed as it would be in the whole file.
class PieceBuffer {
 public:
  explicit PieceBuffer(DWORD size)
      : bytes_(static_cast<unsigned char*>(
            VirtualAlloc(nullptr, kBlock + size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
  ~PieceBuffer() {
    if (bytes_ != nullptr) VirtualFree(bytes_, 0, MEM_RELEASE);
  }
  PieceBuffer(const PieceBuffer&) = delete;
  PieceBuffer& operator=(const PieceBuffer&) = delete;

  bool Valid() const { return bytes_ != nullptr; }
  unsigned char* Piece() { return bytes_ + kBlock; }
  // The sum so far continued over the piece's count bytes.
  uint32_t Continue(uint32_t sum, DWORD count) {
    const uint32_t parity = sum & 1u;
    bytes_[0] = static_cast<unsigned char>(parity);  // bytes 1..15 stay 0 (committed zeroed)
    return sum + DistributiveChecksum(bytes_, kBlock + count) - parity;
  }

 private:
  unsigned char* bytes_;
};

// The file's next size bytes, piece by piece, into *checksum.
bool SumPieces(HANDLE file, uint32_t size, DWORD pieceSize, PieceBuffer& buffer,
               uint32_t* checksum) {
  uint32_t sum = 0;
  for (uint32_t left = size; left != 0;) {
    const DWORD count = left < pieceSize ? left : pieceSize;
    DWORD read = 0;
    if (!ReadFile(file, buffer.Piece(), count, &read, nullptr) || read != count) return false;
    sum = buffer.Continue(sum, count);
    left -= count;
  }
  *checksum = sum;
  return true;
}

// Entries of one folder as the file system lists them, without . and ..
class FolderListing {
 public:
  explicit FolderListing(const char* folder) {
    char pattern[MAX_PATH];
    if (!BoundedFormat(pattern, sizeof pattern, "%s\\*", folder)) return;
    find_ = FindFirstFileA(pattern, &data_);
    // Only an empty drive root lists nothing at all, not even "." and "..".
    listed_ = find_ != INVALID_HANDLE_VALUE || GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  ~FolderListing() {
    if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
  }
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // False when the folder could not be listed.
  bool Listed() const { return listed_; }
  // The next entry, or null at the end.
  const WIN32_FIND_DATAA* Next() {
    while (find_ != INVALID_HANDLE_VALUE) {
      if (started_ && !FindNextFileA(find_, &data_)) return nullptr;
      started_ = true;
      if (lstrcmpA(data_.cFileName, ".") != 0 && lstrcmpA(data_.cFileName, "..") != 0)
        return &data_;
    }
    return nullptr;
  }

 private:
  HANDLE find_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA data_ = {};
  bool listed_ = false;
  bool started_ = false;
};

class LayoutCheck {
 public:
  LayoutCheck(const char* folder, SourceProblemReport report, void* context)
      : folder_(folder), report_(report), context_(context), buffer_(kSourceReadSize) {}

  size_t Run(const DistributiveList& top) {
    if (!buffer_.Valid()) {
      Note(SourceProblem::kNotChecked, "");
      return problems_;
    }
    const DWORD attributes = GetFileAttributesA(folder_);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      Note(SourceProblem::kMissing, "");
    } else if (!IsPlainFolder(attributes)) {
      Note(SourceProblem::kChanged, "");
    } else {
      CheckFolder(top, "");
    }
    return problems_;
  }

 private:
  static bool IsPlainFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  }
  static bool IsPlainFile(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  }

  void Note(SourceProblem problem, const char* relative) {
    ++problems_;
    if (report_ != nullptr) report_(context_, problem, relative);
  }

  static const DistributiveNode* Named(const DistributiveList& list, const char* name) {
    for (const DistributiveNode* node = list.head; node != nullptr; node = node->next)
      if (EqualIgnoringAsciiCase(node->name, name)) return node;
    return nullptr;
  }

  // relative: "" for the layout folder, "disk1" for one of its folders. The
  // relative path of an entry and its full one; false when too long for a
  // path (then it names nothing the launcher could have written).
  bool Paths(const char* relative, const char* name, char (&entry)[MAX_PATH],
             char (&full)[MAX_PATH]) const {
    const bool top = relative[0] == '\0';
    return BoundedFormat(entry, sizeof entry, top ? "%s%s" : "%s\\%s", relative, name) &&
           BoundedFormat(full, sizeof full, "%s\\%s", folder_, entry);
  }

  // Whatever the folder holds that the list does not name, then each entry
  // of the list in the folder, as it should be.
  void CheckFolder(const DistributiveList& list, const char* relative) {
    char entry[MAX_PATH];
    char full[MAX_PATH];
    {
      const bool top = relative[0] == '\0';
      if (!BoundedFormat(full, sizeof full, top ? "%s" : "%s\\%s", folder_, relative)) return;
      FolderListing listing(full);
      if (!listing.Listed()) {
        Note(SourceProblem::kUnreadable, relative);
        return;
      }
      for (const WIN32_FIND_DATAA* found = listing.Next(); found != nullptr;
           found = listing.Next()) {
        if (Named(list, found->cFileName) != nullptr) continue;
        Note(SourceProblem::kExtra,
             Paths(relative, found->cFileName, entry, full) ? entry : found->cFileName);
      }
    }
    for (const DistributiveNode* node = list.head; node != nullptr; node = node->next) {
      if (!Paths(relative, node->name, entry, full)) {
        Note(SourceProblem::kMissing, node->name);
        continue;
      }
      const DWORD attributes = GetFileAttributesA(full);
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        Note(SourceProblem::kMissing, entry);
      } else if (node->children != nullptr) {
        if (IsPlainFolder(attributes))
          CheckFolder(*node->children, entry);
        else
          Note(SourceProblem::kChanged, entry);
      } else if (!IsPlainFile(attributes)) {
        Note(SourceProblem::kChanged, entry);
      } else {
        CheckFile(*node, full, entry);
      }
    }
  }

  // Opened for reading with others allowed to read only, so nothing changes
  // it while it is summed.
  void CheckFile(const DistributiveNode& node, const char* full, const char* entry) {
    HANDLE file = CreateFileA(full, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      Note(SourceProblem::kUnreadable, entry);
      return;
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    uint32_t checksum = 0;
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
      Note(SourceProblem::kUnreadable, entry);
    } else if (high != 0 || low != node.size) {
      Note(SourceProblem::kChanged, entry);
    } else if (!SumPieces(file, node.size, kSourceReadSize, buffer_, &checksum)) {
      Note(SourceProblem::kUnreadable, entry);
    } else if (checksum != node.checksum) {
      Note(SourceProblem::kChanged, entry);
    }
    CloseHandle(file);
  }

  const char* folder_;
  SourceProblemReport report_;
  void* context_;
  PieceBuffer buffer_;
  size_t problems_ = 0;
};

}  // namespace

size_t CheckSourceLayout(const DistributiveList& top, const char* folder,
                         SourceProblemReport report, void* context) {
  LayoutCheck check(folder, report, context);
  return check.Run(top);
}

bool ChecksumOpenFile(HANDLE file, uint32_t size, uint32_t* checksum, DWORD chunkSize) {
  if (chunkSize == 0 || chunkSize % kBlock != 0) return false;
  PieceBuffer buffer(chunkSize);
  return buffer.Valid() && SumPieces(file, size, chunkSize, buffer, checksum);
}
