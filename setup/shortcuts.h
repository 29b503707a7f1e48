// The desktop and Start-menu shortcuts to the installed launcher, written by
// PowerShell through the WScript.Shell object.
#pragma once
#include "error.h"
#include "str.h"

// Creates (or saves over) the shortcut file `link` that starts `target` in
// `workDir` with the icon `icon`. None only when PowerShell ran and ended
// with exit code 0.
Error shortcut(const Sv& target, const Sv& link, const Sv& icon, const Sv& workDir);

// The setup's shortcut stage: the desktop shortcut, whose failure the user
// is told of, then the Start-menu one, whose failure is dropped.
void createShortcuts(const Sv& launcher, const Sv& icon, const Sv& installDir);
