#include "launcher/temp_root/handle_walk.h"

#include "launcher/temp_root/root_owner.h"

namespace {

// Names of up to the longest path the platform has (32,767 characters), in
// one buffer for the whole walk: the name each handle should give back,
// volume-relative ("\~mirvo.tmp\disk1"), grown and cut as the walk goes.
constexpr size_t kNameCharacters = 32768;
// Folders nested deeper than this count as remaining: each level holds a
// handle and a listing buffer.
constexpr int kMaxDepth = 256;
// One listing request's worth of entries; more than one entry of the
// longest name (255 characters) fits.
constexpr ULONG kListingBytes = 4096;

constexpr ULONG kOpenOptions =
    FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT;
// A folder is held without delete sharing: nobody can rename or delete it
// (both need delete access) while it is walked.
constexpr ULONG kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
// A file is opened shared with nobody: that fails while any other program
// has it open, as a running setup has its files.
constexpr ULONG kFileSharing = 0;

// FILE_DIRECTORY_INFORMATION and FILE_BASIC_INFORMATION, as the platform
// lays them out.
struct DirectoryEntry {
  ULONG next;
  ULONG index;
  LARGE_INTEGER creation, lastAccess, lastWrite, change, endOfFile, allocation;
  ULONG attributes;
  ULONG nameBytes;
  WCHAR name[1];
};
struct BasicInformation {
  LARGE_INTEGER creation, lastAccess, lastWrite, change;  // 0: unchanged
  ULONG attributes;
};

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

bool IsDots(const WCHAR* name, size_t length, size_t dots) {
  if (length != dots) return false;
  for (size_t i = 0; i < length; ++i)
    if (name[i] != L'.') return false;
  return true;
}

// A name the listing gave that would, opened relative to its folder, reach
// somewhere else: a path separator, a stream, a nul, or nothing at all.
bool OpensAsItself(const WCHAR* name, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    if (name[i] == L'\\' || name[i] == L'/' || name[i] == L':' || name[i] == 0) return false;
  }
  return true;
}

// Memory from the process heap for as long as the owner lives.
class HeapBlock {
 public:
  explicit HeapBlock(size_t bytes) : block_(HeapAlloc(GetProcessHeap(), 0, bytes)) {}
  ~HeapBlock() {
    if (block_ != nullptr) HeapFree(GetProcessHeap(), 0, block_);
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  template <typename T>
  T* As() const { return static_cast<T*>(block_); }
  bool Present() const { return block_ != nullptr; }

 private:
  void* block_;
};

class HandleWalk {
 public:
  HandleWalk(const NativeFileCalls& calls, WCHAR* names, BYTE* nameQuery)
      : calls_(calls), names_(names), nameQuery_(nameQuery) {}

  ClearOutcome Clear(const WCHAR* rootPath);

 private:
  enum class Pass { kSurvey, kRemove };

  void Note(ClearOutcome outcome) {
    if (survey_ != ClearOutcome::kInUse) survey_ = outcome;
  }

  bool Walk(HANDLE folder, size_t nameLength, int depth, Pass pass);
  bool ActOn(HANDLE folder, const WCHAR* name, size_t length, DWORD listed, size_t nameLength,
             int depth, Pass pass);
  bool RemoveFolder(HANDLE folder, DWORD attributes, size_t nameLength, int depth);
  bool IsItself(HANDLE entry, size_t nameLength);
  bool SameName(const WCHAR* a, size_t aLength, const WCHAR* b, size_t bLength) const;
  bool ClearReadOnly(HANDLE entry, DWORD attributes);
  bool AskDeletion(HANDLE entry);

  const NativeFileCalls& calls_;
  WCHAR* const names_;     // kNameCharacters
  BYTE* const nameQuery_;  // a FILE_NAME_INFORMATION of kNameCharacters
  DWORD volume_ = 0;
  ClearOutcome survey_ = ClearOutcome::kCleared;
};

ClearOutcome HandleWalk::Clear(const WCHAR* rootPath) {
  // "\\?\" + the path: no part of it is rewritten.
  WCHAR longPath[4 + MAX_PATH];
  size_t rootLength = 0;
  while (rootPath[rootLength] != 0) ++rootLength;
  if (rootLength < 3 || rootLength >= MAX_PATH) return ClearOutcome::kRemains;
  longPath[0] = longPath[1] = longPath[3] = L'\\';
  longPath[2] = L'?';
  for (size_t i = 0; i <= rootLength; ++i) longPath[4 + i] = rootPath[i];

  // A file is a user's own: it stays, however it is held, and is never opened.
  const DWORD listed = calls_.getAttributesW(longPath);
  if (listed == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? ClearOutcome::kCleared
               : ClearOutcome::kRemains;
  }
  if (!IsFolder(listed)) return ClearOutcome::kRemains;
  OwnedHandle root(calls_.createFileW(
      longPath, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | DELETE |
                    READ_CONTROL | SYNCHRONIZE,
      kFolderSharing, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!root.Valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return ClearOutcome::kCleared;
    }
    return error == ERROR_SHARING_VIOLATION ? ClearOutcome::kInUse : ClearOutcome::kRemains;
  }
  // The name the root's handle gives back: the path without its drive.
  const size_t nameLength = rootLength - 2;
  for (size_t i = 0; i <= nameLength; ++i) names_[i] = rootPath[2 + i];

  EntryFacts facts;
  // A file is a user's own, and a root the platform reached through a link it
  // followed is somewhere else: both are left as they are.
  if (!ReadEntryFacts(root.Get(), facts) || !IsFolder(facts.attributes) ||
      !IsItself(root.Get(), nameLength)) {
    return ClearOutcome::kRemains;
  }
  switch (ReadRootOwnership(root.Get())) {
    case RootOwnership::kOurs: break;
    case RootOwnership::kAnotherUser: return ClearOutcome::kMadeByAnotherUser;
    case RootOwnership::kUnknown: return ClearOutcome::kRemains;
  }
  volume_ = facts.volume;
  if (IsLink(facts.attributes)) {
    // The root itself a link: only the link goes.
    if (IsReadOnly(facts.attributes) || !AskDeletion(root.Get())) return ClearOutcome::kRemains;
  } else {
    // Everything is looked at before anything goes: a setup that still runs
    // from this root must find all its files when it reads on.
    Walk(root.Get(), nameLength, 0, Pass::kSurvey);
    if (survey_ != ClearOutcome::kCleared) return survey_;
    if (!RemoveFolder(root.Get(), facts.attributes, nameLength, 0)) return ClearOutcome::kRemains;
  }
  // The deletion happens as the last handle closes.
  root.Close();
  return calls_.getAttributesW(longPath) == INVALID_FILE_ATTRIBUTES &&
                 GetLastError() == ERROR_FILE_NOT_FOUND
             ? ClearOutcome::kCleared
             : ClearOutcome::kRemains;
}

// Lists the folder through its handle and acts on each entry (surveyed, or
// removed). For the removal, true when at least one entry went.
bool HandleWalk::Walk(HANDLE folder, size_t nameLength, int depth, Pass pass) {
  HeapBlock listing(kListingBytes);
  if (depth > kMaxDepth || !listing.Present()) {
    Note(ClearOutcome::kRemains);
    return false;
  }
  // Each listing holds "." and ".." once; a further one is none of them.
  bool dotSeen = false, dotDotSeen = false, removedAny = false;
  for (BOOLEAN restart = TRUE;; restart = FALSE) {
    IO_STATUS_BLOCK io;
    const NTSTATUS status = calls_.queryDirectory(
        folder, nullptr, nullptr, nullptr, &io, listing.As<void>(), kListingBytes,
        FileDirectoryInformation, FALSE, nullptr, restart);
    if (status == kStatusNoMoreFiles) break;
    if (status != kStatusSuccess) {
      Note(ClearOutcome::kRemains);
      break;
    }
    for (auto* entry = listing.As<DirectoryEntry>();;
         entry = reinterpret_cast<DirectoryEntry*>(reinterpret_cast<BYTE*>(entry) + entry->next)) {
      const size_t length = entry->nameBytes / sizeof(WCHAR);
      bool* seen = IsDots(entry->name, length, 1)   ? &dotSeen
                   : IsDots(entry->name, length, 2) ? &dotDotSeen
                                                    : nullptr;
      if (seen != nullptr && !*seen) {
        *seen = true;
      } else if (seen != nullptr) {
        Note(ClearOutcome::kRemains);
      } else if (ActOn(folder, entry->name, length, entry->attributes, nameLength, depth, pass)) {
        removedAny = true;
      }
      // A file in use ends the survey: nothing will be removed anyway.
      if (pass == Pass::kSurvey && survey_ == ClearOutcome::kInUse) return false;
      if (entry->next == 0) break;
    }
  }
  return removedAny;
}

// One entry of `folder`: opened by its exact name relative to the folder,
// checked through that handle, and (removal) deleted through it. True when
// it was removed.
bool HandleWalk::ActOn(HANDLE folder, const WCHAR* name, size_t length, DWORD listed,
                       size_t nameLength, int depth, Pass pass) {
  const size_t entryLength = nameLength + 1 + length;
  if (!OpensAsItself(name, length) || entryLength >= kNameCharacters) {
    Note(ClearOutcome::kRemains);
    return false;
  }
  names_[nameLength] = L'\\';
  for (size_t i = 0; i < length; ++i) names_[nameLength + 1 + i] = name[i];
  names_[entryLength] = 0;

  const bool listedFolder = IsFolder(listed) && !IsLink(listed);
  ACCESS_MASK access = SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  if (listedFolder) access |= FILE_LIST_DIRECTORY;
  if (pass == Pass::kSurvey && !listedFolder) access |= FILE_READ_DATA;
  if (pass == Pass::kRemove) access |= DELETE | FILE_WRITE_ATTRIBUTES;
  UNICODE_STRING relative;
  relative.Buffer = const_cast<WCHAR*>(name);
  relative.Length = relative.MaximumLength = static_cast<USHORT>(length * sizeof(WCHAR));
  OBJECT_ATTRIBUTES object;
  // Letter case as listed: the entry is looked up as it is spelt.
  InitializeObjectAttributes(&object, &relative, 0, folder, nullptr);
  IO_STATUS_BLOCK io;
  OwnedHandle entry;
  const NTSTATUS status =
      calls_.createFile(entry.Receive(), access, &object, &io, nullptr, 0,
                        IsFolder(listed) ? kFolderSharing : kFileSharing, FILE_OPEN, kOpenOptions,
                        nullptr, 0);
  names_[nameLength] = 0;
  if (status == kStatusNameNotFound || status == kStatusPathNotFound) return false;  // gone
  if (status != kStatusSuccess) {
    Note(status == kStatusSharingViolation ? ClearOutcome::kInUse : ClearOutcome::kRemains);
    return false;
  }
  names_[nameLength] = L'\\';
  EntryFacts facts;
  // Acted on only as what was listed: the same kind, on the same volume, and
  // a handle that names this very entry.
  if (!ReadEntryFacts(entry.Get(), facts) || facts.volume != volume_ ||
      (IsFolder(facts.attributes) && !IsLink(facts.attributes)) != listedFolder ||
      !IsItself(entry.Get(), entryLength)) {
    names_[nameLength] = 0;
    Note(ClearOutcome::kRemains);
    return false;
  }
  bool removed = false;
  if (IsLink(facts.attributes) || (!IsFolder(facts.attributes) && facts.links != 1)) {
    // Only a name: its attributes are its target's or the other name's, so
    // a read-only one stays.
    if (IsReadOnly(facts.attributes)) {
      Note(ClearOutcome::kRemains);
    } else if (pass == Pass::kRemove) {
      removed = AskDeletion(entry.Get());
    }
  } else if (IsFolder(facts.attributes)) {
    if (pass == Pass::kSurvey) {
      Walk(entry.Get(), entryLength, depth + 1, pass);
    } else {
      removed = RemoveFolder(entry.Get(), facts.attributes, entryLength, depth + 1);
    }
  } else if (pass == Pass::kRemove) {
    removed = ClearReadOnly(entry.Get(), facts.attributes) && AskDeletion(entry.Get());
  }
  names_[nameLength] = 0;
  // The entry goes as its handle closes.
  return removed;
}

// Empties the folder held and asks for its deletion. Deleting while listing
// may pass over entries; it lists again as long as a pass removes something.
bool HandleWalk::RemoveFolder(HANDLE folder, DWORD attributes, size_t nameLength, int depth) {
  if (!ClearReadOnly(folder, attributes)) return false;
  for (;;) {
    const bool removedAny = Walk(folder, nameLength, depth, Pass::kRemove);
    if (AskDeletion(folder)) return true;
    if (!removedAny) return false;
  }
}

// The name the handle gives back against the name it was opened by.
bool HandleWalk::IsItself(HANDLE entry, size_t nameLength) {
  IO_STATUS_BLOCK io;
  const ULONG bytes = sizeof(ULONG) + kNameCharacters * sizeof(WCHAR);
  if (calls_.queryInformation(entry, &io, nameQuery_, bytes, FileNameInformation) !=
      kStatusSuccess) {
    return false;
  }
  const ULONG nameBytes = *reinterpret_cast<ULONG*>(nameQuery_);
  if (nameBytes > kNameCharacters * sizeof(WCHAR)) return false;
  return SameName(reinterpret_cast<WCHAR*>(nameQuery_ + sizeof(ULONG)), nameBytes / sizeof(WCHAR),
                  names_, nameLength);
}

// Part by part, letter case aside, and each part without its trailing dots
// and blanks: Wine gives a name back without them, while its handle holds
// the very entry that has them. Whatever the handle holds, it is below the
// same parts of the same folders, so a name that is only spelt differently
// is still one of the root's own.
bool HandleWalk::SameName(const WCHAR* a, size_t aLength, const WCHAR* b, size_t bLength) const {
  size_t i = 0, j = 0;
  for (;;) {
    size_t aEnd = i, bEnd = j;
    while (aEnd < aLength && a[aEnd] != L'\\') ++aEnd;
    while (bEnd < bLength && b[bEnd] != L'\\') ++bEnd;
    size_t aCut = aEnd, bCut = bEnd;
    while (aCut > i && (a[aCut - 1] == L'.' || a[aCut - 1] == L' ')) --aCut;
    while (bCut > j && (b[bCut - 1] == L'.' || b[bCut - 1] == L' ')) --bCut;
    if (aCut - i != bCut - j) return false;
    for (size_t k = 0; k < aCut - i; ++k)
      if (calls_.upcase(a[i + k]) != calls_.upcase(b[j + k])) return false;
    const bool aDone = aEnd == aLength, bDone = bEnd == bLength;
    if (aDone || bDone) return aDone && bDone;
    i = aEnd + 1;
    j = bEnd + 1;
  }
}

// Read-only is cleared through the handle, for an entry whose attributes are
// its own (a folder, or a file of one name).
bool HandleWalk::ClearReadOnly(HANDLE entry, DWORD attributes) {
  if (!IsReadOnly(attributes)) return true;
  BasicInformation basic = {};
  constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  basic.attributes = attributes & kSettable;
  if (basic.attributes == 0) basic.attributes = FILE_ATTRIBUTE_NORMAL;
  IO_STATUS_BLOCK io;
  return calls_.setInformation(entry, &io, &basic, sizeof basic, FileBasicInformation) ==
         kStatusSuccess;
}

// Deletion through the handle: it happens when the handle closes.
bool HandleWalk::AskDeletion(HANDLE entry) {
  BOOLEAN deleteFile = TRUE;
  IO_STATUS_BLOCK io;
  return calls_.setInformation(entry, &io, &deleteFile, sizeof deleteFile,
                               FileDispositionInformation) == kStatusSuccess;
}

}  // namespace

ClearOutcome ClearByHandle(const NativeFileCalls& calls, const WCHAR* rootPath) {
  HeapBlock names(kNameCharacters * sizeof(WCHAR));
  HeapBlock nameQuery(sizeof(ULONG) + kNameCharacters * sizeof(WCHAR));
  if (!names.Present() || !nameQuery.Present()) return ClearOutcome::kRemains;
  return HandleWalk(calls, names.As<WCHAR>(), nameQuery.As<BYTE>()).Clear(rootPath);
}
