#include "launcher/temp_root/clearing.h"

#include <windows.h>

#include "common/platform_family.h"
#include "launcher/start/system_library.h"

namespace {

// The file calls of the clearing in one character width, so that one walk
// serves both families.
struct WideCalls {
  using Char = wchar_t;
  using FindData = WIN32_FIND_DATAW;
  decltype(&::FindFirstFileW) findFirst = nullptr;
  decltype(&::FindNextFileW) findNext = nullptr;
  decltype(&::GetFileAttributesW) getAttributes = nullptr;
  decltype(&::SetFileAttributesW) setAttributes = nullptr;
  decltype(&::DeleteFileW) deleteFile = nullptr;
  decltype(&::RemoveDirectoryW) removeDirectory = nullptr;
  decltype(&::CreateFileW) createFile = nullptr;

  // Looked up at run time: the 9x family's kernel32 lacks some of them, and
  // an import it cannot resolve would keep the launcher from starting there.
  bool Load() {
    const SystemLibrary kernel32 = SystemLibrary::Loaded("kernel32.dll");
    return kernel32.Find("FindFirstFileW", findFirst) && kernel32.Find("FindNextFileW", findNext) &&
           kernel32.Find("GetFileAttributesW", getAttributes) &&
           kernel32.Find("SetFileAttributesW", setAttributes) &&
           kernel32.Find("DeleteFileW", deleteFile) &&
           kernel32.Find("RemoveDirectoryW", removeDirectory) &&
           kernel32.Find("CreateFileW", createFile);
  }
  // A wide listing gives every name as it is stored.
  static bool NameActionable(const wchar_t*) { return true; }
};

struct AnsiCalls {
  using Char = char;
  using FindData = WIN32_FIND_DATAA;
  decltype(&::FindFirstFileA) findFirst = ::FindFirstFileA;
  decltype(&::FindNextFileA) findNext = ::FindNextFileA;
  decltype(&::GetFileAttributesA) getAttributes = ::GetFileAttributesA;
  decltype(&::SetFileAttributesA) setAttributes = ::SetFileAttributesA;
  decltype(&::DeleteFileA) deleteFile = ::DeleteFileA;
  decltype(&::RemoveDirectoryA) removeDirectory = ::RemoveDirectoryA;
  decltype(&::CreateFileA) createFile = ::CreateFileA;

  // An ANSI listing gives each character of a name in its nearest ANSI form:
  // a full-width backslash comes back as "\" and an unmappable one as "?". A
  // real name never holds these, so one that does is a converted name, and
  // joined into a path it would name something else.
  static bool NameActionable(const char* name) {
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
};

template <typename Char>
size_t TextLength(const Char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// folder + "\" + name into out. False when it does not fit (nothing joined).
template <typename Char>
bool JoinPath(Char (&out)[MAX_PATH], const Char* folder, const Char* name) {
  const size_t folderLength = TextLength(folder), nameLength = TextLength(name);
  if (folderLength + 1 + nameLength >= MAX_PATH) return false;
  for (size_t i = 0; i < folderLength; ++i) out[i] = folder[i];
  out[folderLength] = '\\';
  for (size_t i = 0; i <= nameLength; ++i) out[folderLength + 1 + i] = name[i];
  return true;
}

template <typename Char>
bool IsDotName(const Char* name, size_t dots) {
  for (size_t i = 0; i < dots; ++i)
    if (name[i] != '.') return false;
  return name[dots] == 0;
}

// Each listing of a folder holds "." and ".." once. Any further one is a
// converted look-alike, never the folder itself or its parent.
struct DotEntries {
  bool dotSeen = false;
  bool dotDotSeen = false;

  // True when the name is the listing's own "." or ".." (to be skipped);
  // sets *lookAlike when it is a second one.
  template <typename Char>
  bool Skip(const Char* name, bool* lookAlike) {
    bool* seen = IsDotName(name, 1) ? &dotSeen : IsDotName(name, 2) ? &dotDotSeen : nullptr;
    if (seen == nullptr) return false;
    if (*seen) {
      *lookAlike = true;
      return false;
    }
    *seen = true;
    return true;
  }
};

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// What a survey of the tree found, worst last.
ClearOutcome Worse(ClearOutcome a, ClearOutcome b) {
  if (a == ClearOutcome::kInUse || b == ClearOutcome::kInUse) return ClearOutcome::kInUse;
  if (a == ClearOutcome::kRemains || b == ClearOutcome::kRemains) return ClearOutcome::kRemains;
  return ClearOutcome::kCleared;
}

template <typename Calls>
class Clearing {
 public:
  using Char = typename Calls::Char;
  using FindData = typename Calls::FindData;

  explicit Clearing(const Calls& calls) : calls_(calls) {}

  ClearOutcome Clear(const Char* root) {
    const DWORD attributes = calls_.getAttributes(root);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                 ? ClearOutcome::kCleared
                 : ClearOutcome::kRemains;
    }
    if (!IsFolder(attributes)) return ClearOutcome::kRemains;
    if (IsLink(attributes)) {
      calls_.removeDirectory(root);
    } else {
      // Everything is looked at before anything goes: a setup that still
      // runs from this root must find all its files when it reads on.
      const ClearOutcome survey = Survey(root);
      if (survey != ClearOutcome::kCleared) return survey;
      // A folder has no other names: its flag is its own.
      if (IsReadOnly(attributes)) calls_.setAttributes(root, attributes & ~FILE_ATTRIBUTE_READONLY);
      RemoveFolder(root);
    }
    return calls_.getAttributes(root) == INVALID_FILE_ATTRIBUTES ? ClearOutcome::kCleared
                                                                 : ClearOutcome::kRemains;
  }

 private:
  // The listing of one folder, each entry with its full path. visit returns
  // false to stop the walk. False when the folder cannot be listed.
  template <typename Visit>
  bool ForEachEntry(const Char* folder, bool* unactionable, Visit visit) {
    static const Char kPattern[] = {'*', 0};
    Char pattern[MAX_PATH];
    if (!JoinPath(pattern, folder, kPattern)) return false;
    FindData found;
    HANDLE search = calls_.findFirst(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    DotEntries dots;
    bool goOn = true;
    do {
      bool lookAlike = false;
      if (dots.Skip(found.cFileName, &lookAlike)) continue;
      Char path[MAX_PATH];
      if (lookAlike || !EntryPath(folder, found, path)) {
        *unactionable = true;
        continue;
      }
      goOn = visit(static_cast<const Char*>(path), found.dwFileAttributes);
    } while (goOn && calls_.findNext(search, &found));
    FindClose(search);
    return true;
  }

  // folder + "\" + the entry's name; its short name where the long one does
  // not fit. False when neither fits or neither may be acted on.
  bool EntryPath(const Char* folder, const FindData& found, Char (&out)[MAX_PATH]) {
    const Char* names[] = {found.cFileName, found.cAlternateFileName};
    for (const Char* name : names) {
      if (name[0] == 0 || !Calls::NameActionable(name)) continue;
      if (JoinPath(out, folder, name)) return true;
    }
    return false;
  }

  // The file opened for reading and shared with nobody: that fails while any
  // other program has it open, as a running setup has its files.
  HANDLE OpenAlone(const Char* path) {
    return calls_.createFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
  }

  // Whether a read-only file's flag may be cleared: only when this name is
  // its only one. False too when that cannot be found out.
  bool OnlyName(const Char* path) {
    HANDLE file = OpenAlone(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    const bool only = GetFileInformationByHandle(file, &information) &&
                      information.nNumberOfLinks == 1;
    CloseHandle(file);
    return only;
  }

  ClearOutcome SurveyFile(const Char* path, DWORD attributes) {
    HANDLE file = OpenAlone(path);
    if (file == INVALID_HANDLE_VALUE) return ClearOutcome::kInUse;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information) != FALSE;
    CloseHandle(file);
    if (!IsReadOnly(attributes)) return ClearOutcome::kCleared;
    return known && information.nNumberOfLinks == 1 ? ClearOutcome::kCleared
                                                   : ClearOutcome::kRemains;
  }

  ClearOutcome Survey(const Char* folder) {
    ClearOutcome outcome = ClearOutcome::kCleared;
    bool unactionable = false;
    bool listed = ForEachEntry(folder, &unactionable, [&](const Char* path, DWORD attributes) {
      // A link goes as itself; what it points to is never looked at.
      if (!IsLink(attributes)) {
        outcome = Worse(outcome, IsFolder(attributes) ? Survey(path) : SurveyFile(path, attributes));
      }
      return outcome != ClearOutcome::kInUse;
    });
    if (!listed || unactionable) outcome = Worse(outcome, ClearOutcome::kRemains);
    return outcome;
  }

  // Setting attributes follows a link, so a link keeps its own; a read-only
  // link that will not go keeps its folder, and with it the root.
  bool RemoveEntry(const Char* path, DWORD attributes) {
    if (IsLink(attributes)) {
      return IsFolder(attributes) ? calls_.removeDirectory(path) != FALSE
                                  : calls_.deleteFile(path) != FALSE;
    }
    if (IsFolder(attributes)) {
      if (IsReadOnly(attributes)) calls_.setAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
      return RemoveFolder(path);
    }
    if (IsReadOnly(attributes)) {
      if (!OnlyName(path)) return false;
      calls_.setAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return calls_.deleteFile(path) != FALSE;
  }

  // A listing that runs while its entries are deleted may pass over some of
  // them; walk again as long as a walk removes something.
  bool RemoveFolder(const Char* folder) {
    for (;;) {
      bool removedAny = false, unactionable = false;
      ForEachEntry(folder, &unactionable, [&](const Char* path, DWORD attributes) {
        if (RemoveEntry(path, attributes)) removedAny = true;
        return true;
      });
      if (calls_.removeDirectory(folder)) return true;
      if (!removedAny) return false;
    }
  }

  const Calls& calls_;
};

}  // namespace

ClearOutcome ClearTempRoot(const char* rootPath) {
  WideCalls wide;
  if (IsNtFamily() && wide.Load()) {
    wchar_t root[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, rootPath, -1, root, MAX_PATH) == 0) {
      return ClearOutcome::kRemains;
    }
    return Clearing<WideCalls>(wide).Clear(root);
  }
  AnsiCalls ansi;
  return Clearing<AnsiCalls>(ansi).Clear(rootPath);
}
