#pragma once
// The five functions the setup script calls. Each takes the setup window, an
// integer and a text (SetupExtensionCall) and returns a small integer; they
// are exported under their stdcall-decorated names (_Name@12).
#include <windows.h>

extern "C" {
int __stdcall CheckVelandriscaBeforeInstall(HWND window, int* value, char* text);
int __stdcall CloseVelandriscaBeforeMovingFiles(HWND window, int* value, char* text);
int __stdcall InstallComctl32dll(HWND window, int* value, char* text);
int __stdcall ModifyVelandriscaRegistry(HWND window, int* value, char* text);
int __stdcall StartVelandriscaAndRunner(HWND window, int* value, char* text);
}

// StartOptions, the value passed to StartVelandriscaAndRunner.
constexpr int kStartApplication = 1;
constexpr int kOpenReadme = 2;

constexpr const char kExtensionCaption[] = "Velandrisca Setup";
