// Stand-in text viewer, registered for .txt files by the tests that open the
// Readme: records the document it was asked to open and ends at once.
#include <windows.h>

#include "standins/common/standin_log.h"

namespace {

// The first argument of the command line, without its quotes.
void FirstArgument(const char* commandLine, char* out, size_t size) {
  const char* p = commandLine;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  bool quoted = *p == '"';
  if (quoted) ++p;
  size_t n = 0;
  while (*p != '\0' && n + 1 < size && (quoted ? *p != '"' : true)) out[n++] = *p++;
  out[n] = '\0';
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* commandLine = GetCommandLineA();
  char document[1024];
  FirstArgument(commandLine, document, sizeof document);
  AppendStandinLog("MirvoTextViewer.exe", "start", commandLine);
  AppendStandinLog("MirvoTextViewer.exe", "open", document);
  return 0;
}
