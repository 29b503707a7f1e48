// The product's fixed names and every location derived from them. The three
// programs agree only through these, so each computes them afresh from its
// own environment, at the moment it needs them.
#pragma once
#include "str.h"

constexpr Sv productDisplayName = "Varno Tavik Varere";
constexpr Sv productFolderName = "Varno Tavik Razazo";
constexpr Sv launcherFileName = "Varno Tavik Razazo.exe";
constexpr Sv uninstallerFileName = "Uninstall.exe";
constexpr Sv iconFileName = "varno-tavik.ico";
constexpr Sv shortcutFileName = "Varno Tavik Varere.lnk";
constexpr Sv uninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VarnoTavikRazazo";
constexpr Sv publisherName = "Varno Studios";
constexpr Sv productVersion = "1.0.1";

// Locations, from the values of LOCALAPPDATA, USERPROFILE and APPDATA. An
// empty value is skipped by the join, so the location becomes relative.
Str installDir(const Sv& localAppData);
Str launcherPath(const Sv& localAppData);
Str iconPath(const Sv& localAppData);
Str uninstallerPath(const Sv& localAppData);
Str desktopShortcutPath(const Sv& userProfile);
Str startMenuDir(const Sv& appData);
Str startMenuShortcutPath(const Sv& appData);
Str dataDir(const Sv& localAppData);
Str profileDir(const Sv& localAppData);
