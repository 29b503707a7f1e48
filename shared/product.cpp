#include "product.h"

#include "path.h"

// A location's fixed part is one element, separators and all: an element
// fewer for each join to be handed.
Str installDir(const Sv& localAppData) { return pathJoin({localAppData, "Programs\\" PRODUCT_FOLDER_NAME}); }

Str launcherPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), launcherFileName}); }

Str iconPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), iconFileName}); }

Str uninstallerPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), uninstallerFileName}); }

Str desktopShortcutPath(const Sv& userProfile) { return pathJoin({userProfile, DESKTOP_SHORTCUT}); }

// The user's Start-menu programs folder, under APPDATA.
#define START_MENU_PROGRAMS "Microsoft\\Windows\\Start Menu\\Programs"

Str startMenuDir(const Sv& appData) { return pathJoin({appData, START_MENU_PROGRAMS}); }

Str startMenuShortcutPath(const Sv& appData) {
    return pathJoin({appData, START_MENU_PROGRAMS "\\" SHORTCUT_FILE_NAME});
}

Str dataDir(const Sv& localAppData) { return pathJoin({localAppData, productFolderName}); }

Str profileDir(const Sv& localAppData) { return pathJoin({localAppData, PRODUCT_FOLDER_NAME "\\ChromeProfile"}); }
