#pragma once
// An unattended setup: the launcher that started it (MirvoDst.exe /S or
// /EXTRACT's layout run by a deployment tool) sets MIRVO_UNATTENDED=1 in the
// setup's environment, and MIRVO_LOG to the full path of its /LOG file. Then
// nobody is there to answer a box: every question takes its default button,
// no window is shown, and each decision is appended to the log with the text
// its box would have shown. Without the variable every box is shown.
#include <windows.h>

// True when MIRVO_UNATTENDED is "1".
bool NobodyThere();

// A message box with the extension's caption, or, with nobody there, its
// default answer, logged with the box's text.
int AskOrAnswer(HWND owner, const char* text, UINT style, int defaultAnswer);

// Appends "extension: <text>" to the MIRVO_LOG file, if one is named.
void LogDecision(const char* text);
