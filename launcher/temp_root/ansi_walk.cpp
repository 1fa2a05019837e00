#include "launcher/temp_root/ansi_walk.h"

#include <windows.h>

#include "common/bounded_text.h"

namespace {

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

bool IsDots(const char* name, int dots) {
  for (int i = 0; i < dots; ++i)
    if (name[i] != '.') return false;
  return name[dots] == '\0';
}

// A real name never holds these; a listed one that does was converted.
bool NameCanBeJoined(const char* name) {
  if (name[0] == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    switch (*p) {
      case '\\': case '/': case ':': case '*': case '?':
      case '"': case '<': case '>': case '|':
        return false;
      default:
        break;
    }
  }
  return true;
}

// folder + "\" + name into out. False when it does not fit.
bool JoinPath(char (&out)[MAX_PATH], const char* folder, const char* name) {
  return BoundedCopy(out, folder) && BoundedAppend(out, "\\") && BoundedAppend(out, name);
}

// The names of one listing so far, by a hash of their upper-case form: a
// name read twice collides (two names of the same hash count as colliding,
// which only ever keeps an entry).
class ListedNames {
 public:
  ListedNames() = default;
  ~ListedNames() {
    if (hashes_ != nullptr) HeapFree(GetProcessHeap(), 0, hashes_);
  }
  ListedNames(const ListedNames&) = delete;
  ListedNames& operator=(const ListedNames&) = delete;

  // False when the name (or one of its hash) was listed before, or when it
  // cannot be kept.
  bool AddNew(const char* name) {
    char upper[MAX_PATH];
    if (!BoundedCopy(upper, name)) return false;
    CharUpperBuffA(upper, lstrlenA(upper));
    DWORD hash = 2166136261u;
    for (const char* p = upper; *p != '\0'; ++p) hash = (hash ^ static_cast<BYTE>(*p)) * 16777619u;
    for (size_t i = 0; i < count_; ++i)
      if (hashes_[i] == hash) return false;
    if (count_ == capacity_ && !Grow()) return false;
    hashes_[count_++] = hash;
    return true;
  }

 private:
  bool Grow() {
    const size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    void* grown = hashes_ == nullptr
                      ? HeapAlloc(GetProcessHeap(), 0, capacity * sizeof(DWORD))
                      : HeapReAlloc(GetProcessHeap(), 0, hashes_, capacity * sizeof(DWORD));
    if (grown == nullptr) return false;
    hashes_ = static_cast<DWORD*>(grown);
    capacity_ = capacity;
    return true;
  }

  DWORD* hashes_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

// Whether looking `path` up finds the entry `listed` describes.
bool FindsListed(const char* path, const WIN32_FIND_DATAA& listed) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  // A link found in the place of what was listed is not what was listed.
  return !IsLink(found.dwFileAttributes) && lstrcmpA(found.cFileName, listed.cFileName) == 0 &&
         lstrcmpA(found.cAlternateFileName, listed.cAlternateFileName) == 0 &&
         IsFolder(found.dwFileAttributes) == IsFolder(listed.dwFileAttributes);
}

class AnsiWalk {
 public:
  ClearOutcome Clear(const char* root);

 private:
  enum class Pass { kSurvey, kRemove };

  void Note(ClearOutcome outcome) {
    if (survey_ != ClearOutcome::kInUse) survey_ = outcome;
  }
  bool Walk(const char* folder, Pass pass);
  bool ActOn(const char* folder, const WIN32_FIND_DATAA& listed, Pass pass);
  bool RemoveFolder(const char* folder, DWORD attributes);
  DWORD OpenAloneLinks(const char* path);

  ClearOutcome survey_ = ClearOutcome::kCleared;
};

ClearOutcome AnsiWalk::Clear(const char* root) {
  const DWORD attributes = GetFileAttributesA(root);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? ClearOutcome::kCleared
               : ClearOutcome::kRemains;
  }
  // A file is a user's own; a link is none of this family's.
  if (!IsFolder(attributes) || IsLink(attributes)) return ClearOutcome::kRemains;
  // Everything is looked at before anything goes: a setup that still runs
  // from this root must find all its files when it reads on.
  Walk(root, Pass::kSurvey);
  if (survey_ != ClearOutcome::kCleared) return survey_;
  RemoveFolder(root, attributes);
  return GetFileAttributesA(root) == INVALID_FILE_ATTRIBUTES ? ClearOutcome::kCleared
                                                             : ClearOutcome::kRemains;
}

// One walk over a folder's entries: surveyed (survey_ records the worst
// found) or removed. For the removal, true when at least one entry went.
bool AnsiWalk::Walk(const char* folder, Pass pass) {
  char pattern[MAX_PATH];
  WIN32_FIND_DATAA found;
  HANDLE search =
      JoinPath(pattern, folder, "*") ? FindFirstFileA(pattern, &found) : INVALID_HANDLE_VALUE;
  if (search == INVALID_HANDLE_VALUE) {
    Note(ClearOutcome::kRemains);
    return false;
  }
  // Each listing holds "." and ".." once; a further one is a converted name.
  bool dotSeen = false, dotDotSeen = false, removedAny = false;
  ListedNames names;
  do {
    bool* seen = IsDots(found.cFileName, 1)   ? &dotSeen
                 : IsDots(found.cFileName, 2) ? &dotDotSeen
                                              : nullptr;
    if (seen != nullptr && !*seen) {
      *seen = true;
    } else if (seen != nullptr || !names.AddNew(found.cFileName)) {
      Note(ClearOutcome::kRemains);
    } else if (ActOn(folder, found, pass)) {
      removedAny = true;
    }
    // A file in use ends the survey: nothing will be removed anyway.
  } while (!(pass == Pass::kSurvey && survey_ == ClearOutcome::kInUse) &&
           FindNextFileA(search, &found));
  FindClose(search);
  return removedAny;
}

bool AnsiWalk::ActOn(const char* folder, const WIN32_FIND_DATAA& listed, Pass pass) {
  char path[MAX_PATH];
  char shortPath[MAX_PATH];
  // The short name where the long one does not fit; it names the same entry.
  const bool joined =
      NameCanBeJoined(listed.cFileName) &&
      (JoinPath(path, folder, listed.cFileName) ||
       (NameCanBeJoined(listed.cAlternateFileName) &&
        JoinPath(path, folder, listed.cAlternateFileName)));
  const bool shortNameLeadsBack =
      listed.cAlternateFileName[0] == '\0' ||
      (NameCanBeJoined(listed.cAlternateFileName) &&
       JoinPath(shortPath, folder, listed.cAlternateFileName) && FindsListed(shortPath, listed));
  if (!joined || !shortNameLeadsBack || !FindsListed(path, listed) ||
      IsLink(listed.dwFileAttributes)) {
    Note(ClearOutcome::kRemains);
    return false;
  }
  const DWORD attributes = listed.dwFileAttributes;
  if (IsFolder(attributes)) {
    if (pass == Pass::kSurvey) {
      Walk(path, pass);
      return false;
    }
    return RemoveFolder(path, attributes);
  }
  if (pass == Pass::kSurvey) {
    const DWORD links = OpenAloneLinks(path);
    // Its flag cannot be cleared without clearing it for the other name.
    if (links != 0 && IsReadOnly(attributes) && links != 1) Note(ClearOutcome::kRemains);
    return false;
  }
  if (IsReadOnly(attributes)) {
    if (OpenAloneLinks(path) != 1) return false;
    SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return DeleteFileA(path) != FALSE;
}

// A listing that runs while its entries are deleted may pass over some of
// them; walk again as long as a walk removes something.
bool AnsiWalk::RemoveFolder(const char* folder, DWORD attributes) {
  // A folder has no other names: its flag is its own.
  if (IsReadOnly(attributes)) SetFileAttributesA(folder, attributes & ~FILE_ATTRIBUTE_READONLY);
  for (;;) {
    const bool removedAny = Walk(folder, Pass::kRemove);
    if (RemoveDirectoryA(folder)) return true;
    if (!removedAny) return false;
  }
}

// The file opened for reading and shared with nobody, which fails while any
// other program has it open, as a running setup has its files: its number
// of names, or 0 when it cannot be opened so (noted: in use when the open
// failed for sharing, remaining otherwise).
DWORD AnsiWalk::OpenAloneLinks(const char* path) {
  HANDLE file =
      CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Note(GetLastError() == ERROR_SHARING_VIOLATION ? ClearOutcome::kInUse
                                                   : ClearOutcome::kRemains);
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION information;
  const DWORD links =
      GetFileInformationByHandle(file, &information) ? information.nNumberOfLinks : 0xFFFFFFFF;
  CloseHandle(file);
  return links;
}

}  // namespace

ClearOutcome ClearByAnsiNames(const char* rootPath) { return AnsiWalk().Clear(rootPath); }
