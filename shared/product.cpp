#include "product.h"

#include "path.h"

Str installDir(const Sv& localAppData) { return pathJoin({localAppData, "Programs", productFolderName}); }

Str launcherPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), launcherFileName}); }

Str iconPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), iconFileName}); }

Str uninstallerPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), uninstallerFileName}); }

Str desktopShortcutPath(const Sv& userProfile) { return pathJoin({userProfile, "Desktop", shortcutFileName()}); }

namespace {

// leaf in the user's Start-menu programs folder; an empty leaf is the folder itself.
Str inStartMenu(const Sv& appData, const Sv& leaf) {
    return pathJoin({appData, "Microsoft\\Windows\\Start Menu\\Programs", leaf});
}

}  // namespace

Str startMenuDir(const Sv& appData) { return inStartMenu(appData, Sv()); }

Str startMenuShortcutPath(const Sv& appData) { return inStartMenu(appData, shortcutFileName()); }

Str dataDir(const Sv& localAppData) { return pathJoin({localAppData, productFolderName}); }

Str profileDir(const Sv& localAppData) { return pathJoin({dataDir(localAppData), "ChromeProfile"}); }
