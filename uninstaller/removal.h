// Where the uninstaller's removal runs.
#pragma once
#include "str.h"

// PowerShell's current folder for the removal, outside both removed folders
// since a process's current folder cannot be removed: LOCALAPPDATA itself, or
// its root when it is too long to be a current folder. A relative
// LOCALAPPDATA gives the empty text, which keeps the uninstaller's own
// folder, against which the locations were made.
Sv removalFolder(const Sv& localAppData);
