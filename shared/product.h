// The product's fixed names and every location derived from them. The three
// programs agree only through these, so each computes them afresh from its
// own environment, at the moment it needs them.
#pragma once
#include "str.h"

// The display name, also as a literal for the texts built around it; the
// build reads this line to describe the signatures.
#define PRODUCT_DISPLAY_NAME "Varno Tavik Varere"
// The installed files' names. The build reads these three lines to name its
// outputs and to find the icon, so each name is written here alone.
#define LAUNCHER_FILE_NAME "Varno Tavik Razazo.exe"
#define UNINSTALLER_FILE_NAME "Uninstall.exe"
#define ICON_FILE_NAME "varno-tavik.ico"

inline constexpr Sv productDisplayName = PRODUCT_DISPLAY_NAME;
inline constexpr Sv productFolderName = "Varno Tavik Razazo";
inline constexpr Sv launcherFileName = LAUNCHER_FILE_NAME;
inline constexpr Sv uninstallerFileName = UNINSTALLER_FILE_NAME;
inline constexpr Sv iconFileName = ICON_FILE_NAME;
inline constexpr Sv shortcutFileName = PRODUCT_DISPLAY_NAME ".lnk";
inline constexpr Sv uninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VarnoTavikRazazo";
inline constexpr Sv publisherName = "Varno Studios";
inline constexpr Sv productVersion = "1.0.1";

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
