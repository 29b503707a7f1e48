#include "product.h"

#include "path.h"

// Out of line: every location's call is then short.
[[gnu::noinline]] Str inFolder(const Sv& folder, const char* name, size_t n) { return pathJoin({folder, Sv(name, n)}); }

namespace {

// A location's fixed part is one literal, separators and all.
template <size_t N>
Str under(const Sv& folder, const char (&fixed)[N]) {
    return inFolder(folder, fixed, N - 1);
}

}  // namespace

Str installDir(const Sv& localAppData) { return under(localAppData, "Programs\\" PRODUCT_FOLDER_NAME); }

Str launcherPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), launcherFileName}); }

Str iconPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), iconFileName}); }

Str uninstallerPath(const Sv& localAppData) { return pathJoin({installDir(localAppData), uninstallerFileName}); }

Str desktopShortcutPath(const Sv& userProfile) { return under(userProfile, DESKTOP_SHORTCUT); }

// The user's Start-menu programs folder, under APPDATA.
#define START_MENU_PROGRAMS "Microsoft\\Windows\\Start Menu\\Programs"

Str startMenuDir(const Sv& appData) { return under(appData, START_MENU_PROGRAMS); }

Str startMenuShortcutPath(const Sv& appData) { return under(appData, START_MENU_PROGRAMS "\\" SHORTCUT_FILE_NAME); }

Str dataDir(const Sv& localAppData) { return under(localAppData, PRODUCT_FOLDER_NAME); }

Str profileDir(const Sv& localAppData) { return under(localAppData, PRODUCT_FOLDER_NAME "\\ChromeProfile"); }
