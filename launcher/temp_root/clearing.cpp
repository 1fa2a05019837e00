#include "launcher/temp_root/clearing.h"

#include <windows.h>

#include "common/platform_family.h"
#include "launcher/start/system_library.h"

namespace {

// The file calls of the clearing, on whole wide paths. The NT family has
// them itself; the 9x family gets them through its ANSI calls (below), whose
// names convert to wide and back without loss.
struct FileCalls {
  HANDLE(WINAPI* findFirst)(LPCWSTR, WIN32_FIND_DATAW*);
  BOOL(WINAPI* findNext)(HANDLE, WIN32_FIND_DATAW*);
  DWORD(WINAPI* getAttributes)(LPCWSTR);
  BOOL(WINAPI* setAttributes)(LPCWSTR, DWORD);
  BOOL(WINAPI* deleteFile)(LPCWSTR);
  BOOL(WINAPI* removeDirectory)(LPCWSTR);
  HANDLE(WINAPI* createFile)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
};

// Looked up at run time: the 9x family's kernel32 lacks some of them, and an
// import it cannot resolve would keep the launcher from starting there.
bool LoadWideCalls(FileCalls& calls) {
  const SystemLibrary kernel32 = SystemLibrary::Loaded("kernel32.dll");
  return kernel32.Find("FindFirstFileW", calls.findFirst) &&
         kernel32.Find("FindNextFileW", calls.findNext) &&
         kernel32.Find("GetFileAttributesW", calls.getAttributes) &&
         kernel32.Find("SetFileAttributesW", calls.setAttributes) &&
         kernel32.Find("DeleteFileW", calls.deleteFile) &&
         kernel32.Find("RemoveDirectoryW", calls.removeDirectory) &&
         kernel32.Find("CreateFileW", calls.createFile);
}

// --- The 9x family: the ANSI calls behind wide paths --------------------------

bool ToAnsi(LPCWSTR path, char (&out)[MAX_PATH]) {
  return WideCharToMultiByte(CP_ACP, 0, path, -1, out, MAX_PATH, nullptr, nullptr) != 0;
}

// An ANSI listing gives each character of a name in its nearest ANSI form: a
// full-width backslash comes back as "\" and an unmappable one as "?". A
// real name never holds these, so one that does is a converted name, and
// joined into a path it would name something else.
bool NameActionable(const char* name) {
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

// A name that may not be acted on is handed on empty, so it is never joined.
void ToWideName(const char* name, WCHAR* out, int size) {
  if (!NameActionable(name) || MultiByteToWideChar(CP_ACP, 0, name, -1, out, size) == 0) {
    out[0] = 0;
  }
}

void ToWideFound(const WIN32_FIND_DATAA& found, WIN32_FIND_DATAW* out) {
  out->dwFileAttributes = found.dwFileAttributes;
  ToWideName(found.cFileName, out->cFileName, MAX_PATH);
  ToWideName(found.cAlternateFileName, out->cAlternateFileName, 14);
}

HANDLE WINAPI AnsiFindFirst(LPCWSTR pattern, WIN32_FIND_DATAW* out) {
  char path[MAX_PATH];
  WIN32_FIND_DATAA found;
  if (!ToAnsi(pattern, path)) return INVALID_HANDLE_VALUE;
  HANDLE search = FindFirstFileA(path, &found);
  if (search != INVALID_HANDLE_VALUE) ToWideFound(found, out);
  return search;
}

BOOL WINAPI AnsiFindNext(HANDLE search, WIN32_FIND_DATAW* out) {
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(search, &found)) return FALSE;
  ToWideFound(found, out);
  return TRUE;
}

DWORD WINAPI AnsiGetAttributes(LPCWSTR wide) {
  char path[MAX_PATH];
  return ToAnsi(wide, path) ? GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI AnsiSetAttributes(LPCWSTR wide, DWORD attributes) {
  char path[MAX_PATH];
  return ToAnsi(wide, path) && SetFileAttributesA(path, attributes);
}

BOOL WINAPI AnsiDeleteFile(LPCWSTR wide) {
  char path[MAX_PATH];
  return ToAnsi(wide, path) && DeleteFileA(path);
}

BOOL WINAPI AnsiRemoveDirectory(LPCWSTR wide) {
  char path[MAX_PATH];
  return ToAnsi(wide, path) && RemoveDirectoryA(path);
}

HANDLE WINAPI AnsiCreateFile(LPCWSTR wide, DWORD access, DWORD share,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                             HANDLE model) {
  char path[MAX_PATH];
  if (!ToAnsi(wide, path)) return INVALID_HANDLE_VALUE;
  return CreateFileA(path, access, share, security, disposition, flags, model);
}

constexpr FileCalls kAnsiCalls = {AnsiFindFirst,     AnsiFindNext,     AnsiGetAttributes,
                                  AnsiSetAttributes, AnsiDeleteFile,   AnsiRemoveDirectory,
                                  AnsiCreateFile};

// --- The walk -------------------------------------------------------------------

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// folder + "\" + name into out. False when it does not fit (nothing joined)
// or when there is no name.
bool JoinPath(WCHAR (&out)[MAX_PATH], const WCHAR* folder, const WCHAR* name) {
  if (name[0] == 0) return false;
  const WCHAR* parts[] = {folder, L"\\", name};
  size_t at = 0;
  for (const WCHAR* part : parts) {
    for (; *part != 0; ++part) {
      if (at + 1 >= MAX_PATH) return false;
      out[at++] = *part;
    }
  }
  out[at] = 0;
  return true;
}

bool IsDotName(const WCHAR* name, int dots) {
  for (int i = 0; i < dots; ++i)
    if (name[i] != '.') return false;
  return name[dots] == 0;
}

class Clearing {
 public:
  explicit Clearing(const FileCalls& calls) : calls_(calls) {}

  ClearOutcome Clear(const WCHAR* root) {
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
      Walk(root, Pass::kSurvey);
      if (survey_ != ClearOutcome::kCleared) return survey_;
      // A folder has no other names: its flag is its own.
      if (IsReadOnly(attributes)) calls_.setAttributes(root, attributes & ~FILE_ATTRIBUTE_READONLY);
      RemoveFolder(root);
    }
    return calls_.getAttributes(root) == INVALID_FILE_ATTRIBUTES ? ClearOutcome::kCleared
                                                                 : ClearOutcome::kRemains;
  }

 private:
  enum class Pass { kSurvey, kRemove };

  // One walk over a folder's entries: surveyed (survey_ records the worst
  // found) or removed. For the removal, true when at least one entry went.
  bool Walk(const WCHAR* folder, Pass pass) {
    WCHAR pattern[MAX_PATH];
    WIN32_FIND_DATAW found;
    HANDLE search = JoinPath(pattern, folder, L"*") ? calls_.findFirst(pattern, &found)
                                                    : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) {
      Note(ClearOutcome::kRemains);
      return false;
    }
    // Each listing holds "." and ".." once; a further one is a converted
    // look-alike, never the folder itself or its parent.
    bool dotSeen = false, dotDotSeen = false, removedAny = false;
    do {
      const WCHAR* name = found.cFileName;
      bool* seen = IsDotName(name, 1) ? &dotSeen : IsDotName(name, 2) ? &dotDotSeen : nullptr;
      if (seen != nullptr && !*seen) {
        *seen = true;
        continue;
      }
      WCHAR path[MAX_PATH];
      // The short name where the long one does not fit; it names the same
      // entry.
      if (seen != nullptr || (!JoinPath(path, folder, name) &&
                              !JoinPath(path, folder, found.cAlternateFileName))) {
        Note(ClearOutcome::kRemains);
        continue;
      }
      if (pass == Pass::kSurvey) {
        SurveyEntry(path, found.dwFileAttributes);
      } else if (RemoveEntry(path, found.dwFileAttributes)) {
        removedAny = true;
      }
      // A file in use ends the survey: nothing will be removed anyway.
    } while (!(pass == Pass::kSurvey && survey_ == ClearOutcome::kInUse) &&
             calls_.findNext(search, &found));
    FindClose(search);
    return removedAny;
  }

  void Note(ClearOutcome outcome) {
    if (survey_ != ClearOutcome::kInUse) survey_ = outcome;
  }

  // The file opened for reading and shared with nobody: that fails while any
  // other program has it open, as a running setup has its files. Its number
  // of names, or 0 when it cannot be opened so.
  DWORD OpenAloneLinks(const WCHAR* path) {
    HANDLE file = calls_.createFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION information;
    const DWORD links =
        GetFileInformationByHandle(file, &information) ? information.nNumberOfLinks : 0xFFFFFFFF;
    CloseHandle(file);
    return links;
  }

  // A link goes as itself; what it points to is never looked at.
  void SurveyEntry(const WCHAR* path, DWORD attributes) {
    if (IsLink(attributes)) return;
    if (IsFolder(attributes)) {
      Walk(path, Pass::kSurvey);
      return;
    }
    const DWORD links = OpenAloneLinks(path);
    if (links == 0) {
      Note(ClearOutcome::kInUse);
    } else if (IsReadOnly(attributes) && links != 1) {
      // Its flag cannot be cleared without clearing it for the other name.
      Note(ClearOutcome::kRemains);
    }
  }

  // Setting attributes follows a link, so a link keeps its own; a read-only
  // link that will not go keeps its folder, and with it the root.
  bool RemoveEntry(const WCHAR* path, DWORD attributes) {
    if (IsLink(attributes)) {
      return IsFolder(attributes) ? calls_.removeDirectory(path) != FALSE
                                  : calls_.deleteFile(path) != FALSE;
    }
    if (IsReadOnly(attributes)) {
      // A file's flag is cleared only for its only name.
      if (!IsFolder(attributes) && OpenAloneLinks(path) != 1) return false;
      calls_.setAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return IsFolder(attributes) ? RemoveFolder(path) : calls_.deleteFile(path) != FALSE;
  }

  // A listing that runs while its entries are deleted may pass over some of
  // them; walk again as long as a walk removes something.
  bool RemoveFolder(const WCHAR* folder) {
    for (;;) {
      const bool removedAny = Walk(folder, Pass::kRemove);
      if (calls_.removeDirectory(folder)) return true;
      if (!removedAny) return false;
    }
  }

  const FileCalls& calls_;
  ClearOutcome survey_ = ClearOutcome::kCleared;
};

}  // namespace

ClearOutcome ClearTempRoot(const char* rootPath) {
  FileCalls wide;
  const FileCalls& calls = IsNtFamily() && LoadWideCalls(wide) ? wide : kAnsiCalls;
  WCHAR root[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, rootPath, -1, root, MAX_PATH) == 0) {
    return ClearOutcome::kRemains;
  }
  return Clearing(calls).Clear(root);
}
