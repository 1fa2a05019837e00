#include "launcher/start/launch_options.h"

#include "common/ascii_name.h"
#include "common/bounded_text.h"
#include "launcher/start/system_library.h"
#include "launcher/temp_root/temp_root.h"

namespace {

constexpr char kUnattendedSwitch[] = "/S";
constexpr char kLogSwitch[] = "/LOG=";
constexpr size_t kLogSwitchLength = sizeof kLogSwitch - 1;
constexpr char kExtractSwitch[] = "/EXTRACT=";
constexpr char kSourceSwitch[] = "/SOURCE=";
constexpr char kHelpSwitch[] = "/?";
constexpr char kLongHelpSwitch[] = "/HELP";
constexpr char kEndOfSwitches[] = "--";

// Longer than the longest switch with any name that fits MAX_PATH, so that a
// cut word is always a refused one.
constexpr size_t kWordSize = MAX_PATH + sizeof kExtractSwitch;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* text) {
  while (IsBlank(*text)) ++text;
  return text;
}

// One word of the command line: up to the first blank outside quotes, the
// quotes left out. False when it did not fit into `word` (it is then cut).
bool ReadWord(const char*& text, char (&word)[kWordSize]) {
  size_t length = 0;
  bool quoted = false;
  bool fitted = true;
  for (; *text != '\0' && (quoted || !IsBlank(*text)); ++text) {
    if (*text == '"') {
      quoted = !quoted;
    } else if (length + 1 < kWordSize) {
      word[length++] = *text;
    } else {
      fitted = false;
    }
  }
  word[length] = '\0';
  return fitted;
}

// The first problem is the one reported.
void NoteProblem(LaunchOptions* options, LaunchOptionsProblem problem, const char* word) {
  if (options->problem != LaunchOptionsProblem::kNone) return;
  options->problem = problem;
  BoundedCopy(options->problemWord, word);
}

// A switch with a name after its "=": into value (MAX_PATH), once.
void ReadValueSwitch(const char* word, size_t switchLength, bool fitted, bool* seen,
                     char (&value)[MAX_PATH], LaunchOptions* options) {
  const char* name = word + switchLength;
  if (*seen) {
    NoteProblem(options, LaunchOptionsProblem::kRepeatedSwitch, word);
    return;
  }
  *seen = true;
  if (*name == '\0') {
    NoteProblem(options, LaunchOptionsProblem::kMissingValue, word);
  } else if (!fitted || !BoundedCopy(value, name)) {
    value[0] = '\0';
    NoteProblem(options, LaunchOptionsProblem::kValueTooLong, word);
  }
}

// The first component of a full path ("~mirvo.tmp" of C:\~mirvo.tmp\a.log)
// is the temporary root's name, as the platform reads it: letter case aside,
// and with the dots and blanks it drops from the end of a name.
bool FirstComponentIsTempRoot(const char* fullPath) {
  const char* path = fullPath;
  // \\?\C:\ and \\.\C:\ name the same files as C:\.
  if (path[0] == '\\' && path[1] == '\\' && (path[2] == '?' || path[2] == '.') &&
      path[3] == '\\')
    path += 4;
  const bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
  if (!letter || path[1] != ':' || path[2] != '\\') return false;
  const char* name = path + 3;
  size_t length = 0;
  while (name[length] != '\0' && name[length] != '\\') ++length;
  while (length > 0 && (name[length - 1] == '.' || name[length - 1] == ' ')) --length;
  char root[kTempRootLength + 1];
  FormatTempRoot(0, root);
  const char* rootName = root + 3;  // "~mirvo.tmp" of " :\~mirvo.tmp"
  if (length != static_cast<size_t>(lstrlenA(rootName))) return false;
  char component[kTempRootLength + 1];
  BoundedCopy(component, length + 1, name);
  return EqualIgnoringAsciiCase(component, rootName);
}

// The long form of the path's folder (a short name like ~MIRVO~1.TMP made
// long), where the folder exists and the platform has the call (98, 2000
// and later).
bool LongFolderPath(const char* fullPath, char (&longPath)[MAX_PATH]) {
  DWORD(WINAPI * getLongPathName)(LPCSTR, LPSTR, DWORD) = nullptr;
  if (!SystemLibrary::Loaded("kernel32.dll").Find("GetLongPathNameA", getLongPathName))
    return false;
  char folder[MAX_PATH];
  if (!BoundedCopy(folder, fullPath)) return false;
  char* lastSeparator = nullptr;
  for (char* at = folder; *at != '\0'; ++at)
    if (*at == '\\') lastSeparator = at;
  if (lastSeparator == nullptr) return false;
  lastSeparator[1] = '\0';
  const DWORD length = getLongPathName(folder, longPath, MAX_PATH);
  return length != 0 && length < MAX_PATH;
}

}  // namespace

bool LiesInTempRoot(const char* fullPath) {
  if (FirstComponentIsTempRoot(fullPath)) return true;
  char longPath[MAX_PATH];
  return LongFolderPath(fullPath, longPath) && FirstComponentIsTempRoot(longPath);
}

void ResolveLogPath(LaunchOptions* options) {
  if (options->logPath[0] == '\0') return;
  char fullPath[MAX_PATH];
  const DWORD length = GetFullPathNameA(options->logPath, MAX_PATH, fullPath, nullptr);
  if (length == 0 || length >= MAX_PATH) {
    NoteProblem(options, LaunchOptionsProblem::kValueTooLong, options->logPath);
    options->logPath[0] = '\0';
  } else if (LiesInTempRoot(fullPath)) {
    NoteProblem(options, LaunchOptionsProblem::kLogInTempRoot, options->logPath);
    options->logPath[0] = '\0';
  } else {
    BoundedCopy(options->logPath, fullPath);
  }
}

void ParseLaunchOptions(const char* arguments, LaunchOptions* options) {
  *options = LaunchOptions();
  bool logSeen = false, extractSeen = false, sourceSeen = false;
  const char* text = SkipBlanks(arguments);
  while (*text != '\0') {
    const char* start = text;
    char word[kWordSize];
    bool fitted = ReadWord(text, word);
    // Only a bare "--" ends the switches; a quoted one is a word like any other.
    if (text - start == 2 && lstrcmpA(word, kEndOfSwitches) == 0) {
      options->setupArguments = SkipBlanks(text);
      break;
    }
    // Switches are ASCII and fold as such, so no code page (a Turkish
    // dotless i) makes /s or /log= mean something else.
    if (EqualIgnoringAsciiCase(word, kUnattendedSwitch)) {
      options->unattended = true;  // twice means the same
    } else if (StartsWithIgnoringAsciiCase(word, kLogSwitch)) {
      ReadValueSwitch(word, kLogSwitchLength, fitted, &logSeen, options->logPath, options);
    } else if (StartsWithIgnoringAsciiCase(word, kExtractSwitch)) {
      ReadValueSwitch(word, sizeof kExtractSwitch - 1, fitted, &extractSeen,
                      options->extractFolder, options);
      options->unattended = true;
    } else if (StartsWithIgnoringAsciiCase(word, kSourceSwitch)) {
      ReadValueSwitch(word, sizeof kSourceSwitch - 1, fitted, &sourceSeen,
                      options->sourceFolder, options);
      options->unattended = true;
    } else if (EqualIgnoringAsciiCase(word, kHelpSwitch) ||
               EqualIgnoringAsciiCase(word, kLongHelpSwitch)) {
      options->help = true;
    } else {
      NoteProblem(options, LaunchOptionsProblem::kUnknownSwitch, word);
    }
    text = SkipBlanks(text);
  }
  if (extractSeen && sourceSeen)
    NoteProblem(options, LaunchOptionsProblem::kConflictingSwitch, kSourceSwitch);
}

const char* SkipProgramName(const char* commandLine) {
  const char* text = commandLine;
  if (*text == '"') {
    ++text;
    while (*text != '\0' && *text != '"') ++text;
    if (*text == '"') ++text;
  } else {
    while (*text != '\0' && !IsBlank(*text)) ++text;
  }
  return SkipBlanks(text);
}

LaunchOptions ReadLaunchOptions() {
  LaunchOptions options;
  ParseLaunchOptions(SkipProgramName(GetCommandLineA()), &options);
  ResolveLogPath(&options);
  return options;
}
