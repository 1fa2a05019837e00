#pragma once
// The engine's own pages. Unattended, each shows for a moment and takes its
// default answer; the finish page takes MIRVO_FINISH_OPTIONS and stays until
// the hold file (if any) exists.
#include <windows.h>

#include "standins/setup_engine/engine_settings.h"

// "Next" (true) or "Cancel" (false) on the page that names the folder.
bool ShowReadyPage(HWND owner, const EngineSettings& settings, const char* folder);

// The StartOptions the person (or the settings) chose on the finish page.
int ShowFinishPage(HWND owner, const EngineSettings& settings);
