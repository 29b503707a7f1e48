// The product's fixed names and every location derived from them. The three
// programs agree only through these, so each computes them afresh from its
// own environment, at the moment it needs them.
#pragma once
#include "str.h"

// The display name as a literal, for texts that are built around it; the
// build reads this line to describe the signatures.
#define PRODUCT_DISPLAY_NAME "Varno Tavik Varere"

// The views are inline: one copy in the image, where each file that uses one
// had a copy of its own.
inline constexpr Sv productDisplayName = PRODUCT_DISPLAY_NAME;
// The folder's name, a literal that the locations' fixed parts are built from.
#define PRODUCT_FOLDER_NAME "Varno Tavik Razazo"
// The installed files' names. The build reads these three lines to name its
// outputs and to find the icon, so each name is written here alone.
#define LAUNCHER_FILE_NAME "Varno Tavik Razazo.exe"
#define UNINSTALLER_FILE_NAME "Uninstall.exe"
#define ICON_FILE_NAME "varno-tavik.ico"

inline constexpr Sv launcherFileName = LAUNCHER_FILE_NAME;
inline constexpr Sv uninstallerFileName = UNINSTALLER_FILE_NAME;
inline constexpr Sv iconFileName = ICON_FILE_NAME;
// A literal rather than a view: each join takes it as a plain text, without a
// view among the constants.
#define SHORTCUT_FILE_NAME PRODUCT_DISPLAY_NAME ".lnk"
// The desktop shortcut's place in the user's profile. The name after its
// separator is what a shortcut put after its folder by hand takes: one text
// for both.
#define DESKTOP_SHORTCUT "Desktop\\" SHORTCUT_FILE_NAME
inline Sv shortcutAfterSeparator() { return Sv(DESKTOP_SHORTCUT).from(sizeof "Desktop" - 1); }
inline constexpr Sv uninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VarnoTavikRazazo";
inline constexpr Sv publisherName = "Varno Studios";
inline constexpr Sv productVersion = "1.0.1";

// folder and the n bytes of name, one element that may hold separators,
// joined: pathJoin({folder, name}), handed the name's bytes so that a call
// takes little code.
Str inFolder(const Sv& folder, const char* name, size_t n);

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
