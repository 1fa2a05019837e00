#pragma once
// Texts and caption of the launcher's message boxes, and the two questions
// it asks, each with the answer it takes when nobody is there to ask.
#include <windows.h>

constexpr const char kLauncherCaption[] = "Velandrisca Installation";

constexpr const char kTextCannotCreateTempDir[] = "Cannot create temporary directory.";
// "%s": the temporary folder, X:\~mirvo.tmp.
constexpr const char kTextRootOfAnotherUser[] = "The temporary folder %s was made by another user.";
constexpr const char kTextCannotFindResource[] =
    "Cannot find binary resource.\r\nInstallation file may be corrupted.";
constexpr const char kTextCannotSizeResource[] =
    "Cannot obtain size of binary resource.\r\nInstallation file may be corrupted.";
constexpr const char kTextWrongResourceSize[] =
    "Size of binary resource is incorrect.\r\nInstallation file may be corrupted.";
constexpr const char kTextCannotLoadResource[] =
    "Cannot load binary resource.\r\nInstallation file may be corrupted.";
constexpr const char kTextCannotLockResource[] =
    "Cannot lock binary resource.\r\nInstallation file may be corrupted.";
constexpr const char kTextChecksumIncorrect[] =
    "Checksum is incorrect.\r\nInstallation file may be corrupted.";
constexpr const char kTextCannotCreateTempFile[] = "Cannot create temporary file.";
constexpr const char kTextCannotWriteTempFile[] = "Cannot write temporary file.";

constexpr const char kTextCannotOpenDialog[] =
    "Cannot open installation dialog box.\r\nFile may be corrupted.";
constexpr const char kTextNoDiskSpace[] =
    "There is no enough disk space on the hard drive to expand temporary setup files.\r\n"
    "It is recommended to free additional space and run installation again.\r\n"
    "However, you may try to continue installation anyway by expanding files to the drive C:";
constexpr const char kTextInterruptQuestion[] = "Do you really want to interrupt installation?";
constexpr const char kTextCannotRunSetup[] = "Cannot run main setup program.";

// A layout's refusals (/EXTRACT, which shows no box: these go to its log).
constexpr const char kTextLayoutNotEmpty[] =
    "The layout folder exists and is not empty; nothing is written into it.";
constexpr const char kTextLayoutNoRoom[] =
    "The drive of the layout folder has no room for the distribution.";
constexpr const char kTextSourceMismatch[] =
    "The layout does not hold this launcher's distribution as it was laid out; nothing is "
    "started.";

// A question of the launcher: its text, its box's buttons and icon, and the
// answer an unattended run takes (its default button), with the log line
// that says so.
struct LauncherQuestion {
  const char* text;
  UINT style;
  int silentAnswer;
  const char* silentStep;
  const char* silentNote;
};

// No drive has room: try C: anyway? (OK tries.)
constexpr LauncherQuestion kNoSpaceQuestion = {
    kTextNoDiskSpace, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, IDCANCEL, "drive",
    "no drive has room; unattended, C: is not tried"};
// Cancel during the expansion: interrupt? (Yes interrupts.)
constexpr LauncherQuestion kInterruptQuestion = {
    kTextInterruptQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO, "interrupt",
    "unattended, the installation is not interrupted"};
