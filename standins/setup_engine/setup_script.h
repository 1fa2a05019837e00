#pragma once
// The part of the product's setup script that matters to VlInst: the five
// calls in their order, with the file transfer and the product's keys
// between the fourth and the ones before it, and the finish page before the last.
#include "standins/setup_engine/engine_settings.h"
#include "standins/setup_engine/engine_window.h"
#include "standins/setup_engine/extension_library.h"

// Exit codes of the engine.
constexpr int kSetupCompleted = 0;
constexpr int kSetupStoppedByCheck = 1;
constexpr int kSetupCancelled = 2;
constexpr int kSetupFailed = 3;

// source: the folder of the distribution's disk1 (data1.cab).
int RunSetupScript(EngineWindow& window, const EngineSettings& settings,
                   const ExtensionLibrary& extension, const char* source);
