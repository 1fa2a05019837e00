#pragma once
// VlInst.dll as the setup script binds it: loaded by file name from the
// support folder, its five exports looked up by their decorated names.
#include <windows.h>

enum SetupExport {
  kCheckBeforeInstall,
  kCloseBeforeMovingFiles,
  kInstallComctl32,
  kModifyRegistry,
  kStartApplication,
  kSetupExportCount
};

class ExtensionLibrary {
 public:
  ExtensionLibrary() = default;
  ~ExtensionLibrary() { Unload(); }
  ExtensionLibrary(const ExtensionLibrary&) = delete;
  ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;

  // False (and logged) when the library or any of the five exports is missing.
  bool Load(const char* folder);
  void Unload();

  static const char* Name(SetupExport which);
  // Calls one export with the common signature and logs "<name> -> <result>".
  int Call(SetupExport which, HWND window, int* value, char* text) const;

 private:
  typedef int(__stdcall* SetupExtensionCall)(HWND, int*, char*);
  HMODULE library_ = nullptr;
  SetupExtensionCall exports_[kSetupExportCount] = {};
};
