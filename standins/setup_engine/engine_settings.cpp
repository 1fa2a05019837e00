#include "standins/setup_engine/engine_settings.h"

#include <stdlib.h>
#include <string.h>

#include "common/bounded_text.h"
#include "standins/common/standin_log.h"
#include "standins/setup_engine/engine_arguments.h"

namespace {

constexpr char kDefaultInstallFolder[] = "C:\\Program Files\\Velandrisca";

// A value that does not fit counts as not set.
bool ReadVariable(const char* name, char* value, DWORD size) {
  DWORD n = GetEnvironmentVariableA(name, value, size);
  if (n == 0 || n >= size) {
    value[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace

void ReadEngineSettings(EngineSettings* settings) {
  char text[64];
  settings->unattended = ReadVariable("MIRVO_ENGINE_DEFAULTS", text, sizeof text) &&
                         lstrcmpA(text, "0") != 0;
  if (ReadVariable("MIRVO_FINISH_OPTIONS", text, sizeof text))
    settings->finishOptions = atoi(text);
  if (ReadVariable("MIRVO_ENGINE_MODE", text, sizeof text)) {
    if (_strnicmp(text, "late:", 5) == 0) {
      settings->lateMs = static_cast<DWORD>(atoi(text + 5));
    } else if (_strnicmp(text, "exit:", 5) == 0) {
      settings->exitAtOnce = atoi(text + 5);
    } else if (_strnicmp(text, "linger:", 7) == 0) {
      const char* code = strchr(text + 7, ':');
      settings->linger = code != nullptr;
      settings->lingerMs = static_cast<DWORD>(atoi(text + 7));
      settings->lingerCode = code != nullptr ? atoi(code + 1) : 0;
    }
  }
  ReadVariable("MIRVO_ENGINE_HOLD", settings->holdFile, sizeof settings->holdFile);
  ReadVariable("MIRVO_ENGINE_KEEP_OPEN", settings->keepOpen, sizeof settings->keepOpen);
  if (ReadVariable("MIRVO_ENGINE_EXIT_CODE", text, sizeof text)) settings->exitCode = atoi(text);
  if (!ReadVariable("MIRVO_INSTALL_FOLDER", settings->installFolder,
                    sizeof settings->installFolder))
    BoundedCopy(settings->installFolder, kDefaultInstallFolder);
}

bool HoldReleased(const EngineSettings& settings) {
  return settings.holdFile[0] == '\0' ||
         GetFileAttributesA(settings.holdFile) != INVALID_FILE_ATTRIBUTES;
}

void ReadEngineSwitches(const EngineArguments& arguments, EngineSettings* settings) {
  for (int i = 2; i < arguments.Count(); ++i) {
    char argument[1024];
    if (WideCharToMultiByte(CP_ACP, 0, arguments.At(i), -1, argument, sizeof argument, nullptr,
                            nullptr) == 0)
      BoundedCopy(argument, "(too long)");
    LogLine("engine: argument %s", argument);
    if (lstrcmpiA(argument, "-s") == 0 || lstrcmpiA(argument, "/s") == 0)
      settings->silent = true;
  }
}
