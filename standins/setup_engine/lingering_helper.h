#pragma once
// The helper a real engine leaves behind (InstallShield's self-deleting
// _ISDEL.EXE): a process of the setup that outlives the engine. The stand-in
// starts its own image again as the helper, which waits for the engine's end,
// then a while longer, and ends with a chosen exit code.
#include <windows.h>

class EngineArguments;

// Starts the helper for this engine: it ends `afterMs` after the engine and
// exits with `code`. False when it could not be started.
bool StartLingeringHelper(DWORD afterMs, int code);

// True when this process was started as the helper.
bool IsLingeringHelper(const EngineArguments& arguments);
// The helper's whole life: waits for the engine, then the time it was given;
// returns the exit code it was given.
int RunLingeringHelper(const EngineArguments& arguments);
