// The two PowerShell scripts the programs generate. Each "%s" is filled with
// the psEsc form of a value, between the single quotes the script puts there.
#pragma once
#include "str.h"

// Creates or saves over a shortcut: the .lnk file, the target, the working
// folder and the icon file, in this order.
constexpr Sv shortcutScript =
    "$ws=New-Object -ComObject WScript.Shell; $s=$ws.CreateShortcut('%s'); $s.TargetPath='%s'; "
    "$s.WorkingDirectory='%s'; $s.IconLocation='%s,0'; $s.Description='Varno Tavik Varere'; $s.Save()";

// Removes the install folder and the data folder, after a pause that lets the
// uninstaller that started it end first.
constexpr Sv removalScript =
    "Start-Sleep -Milliseconds 900; "
    "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue; "
    "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue";
