#pragma once
// Library-wide values, written by the entry routine on every loader call and
// only read afterwards.
#include <windows.h>

namespace extension {

extern HMODULE module;         // source of dialog 101 and of the library's own path
extern UINT installerMessage;  // the registered "MIRVOMSG_INST"

constexpr const char kInstallerMessageName[] = "MIRVOMSG_INST";

}  // namespace extension
