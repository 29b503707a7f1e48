#include "product.h"

#include "path.h"

Str installDir(Sv localAppData) { return pathJoin({localAppData, "Programs", productFolderName}); }

Str launcherPath(Sv localAppData) { return pathJoin({installDir(localAppData), launcherFileName}); }

Str iconPath(Sv localAppData) { return pathJoin({installDir(localAppData), iconFileName}); }

Str uninstallerPath(Sv localAppData) { return pathJoin({installDir(localAppData), uninstallerFileName}); }

Str desktopShortcutPath(Sv userProfile) { return pathJoin({userProfile, "Desktop", shortcutFileName}); }

Str startMenuDir(Sv appData) {
    return pathJoin({appData, "Microsoft", "Windows", "Start Menu", "Programs"});
}

Str startMenuShortcutPath(Sv appData) {
    return pathJoin({appData, "Microsoft", "Windows", "Start Menu", "Programs", shortcutFileName});
}

Str dataDir(Sv localAppData) { return pathJoin({localAppData, productFolderName}); }

Str profileDir(Sv localAppData) { return pathJoin({dataDir(localAppData), "ChromeProfile"}); }
