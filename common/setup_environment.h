#pragma once
// The environment variables through which a launcher tells its setup, and so
// the extension, how it runs: the one place of their names for the launcher,
// the extension and the tests.

// "1" when nobody is there: the extension answers its boxes with their
// defaults and logs them (the unattended launcher sets it; an interactive
// one removes it).
constexpr const char kUnattendedVariable[] = "MIRVO_UNATTENDED";
// The /LOG file's full path, which the extension appends its decisions to.
constexpr const char kLogVariable[] = "MIRVO_LOG";
// The file an unattended setup's check writes why it stopped into.
constexpr const char kResultVariable[] = "MIRVO_RESULT";

// Every one of them, for whoever must set or clear them all.
constexpr const char* const kSetupEnvironmentVariables[] = {kUnattendedVariable, kLogVariable,
                                                            kResultVariable};
