#include "product.h"

#include "path.h"

Str installDir(const Sv& localAppData) { return pathJoin({localAppData, "Programs", productFolderName}); }

Str launcherPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), launcherFileName}); }

Str iconPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), iconFileName}); }

Str uninstallerPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), uninstallerFileName}); }

Str desktopShortcutPath(const Sv& userProfile) { return pathJoin({userProfile, "Desktop", shortcutFileName}); }

Str startMenuDir(const Sv& appData) { return pathJoin({appData, "Microsoft", "Windows", "Start Menu", "Programs"}); }

Str startMenuShortcutPath(const Sv& appData) { return pathJoin({startMenuDir(appData), shortcutFileName}); }

Str dataDir(const Sv& localAppData) { return pathJoin({localAppData, productFolderName}); }

Str profileDir(const Sv& localAppData) { return pathJoin({dataDir(localAppData), "ChromeProfile"}); }
