#include "shortcuts.h"

#include <string.h>

#include "box.h"
#include "env.h"
#include "folders.h"
#include "powershell.h"
#include "process.h"
#include "product.h"
#include "scripts.h"

namespace {

// PowerShell's options, ahead of the script.
const Sv options[] = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command"};

// The variables' names as constants: each call points at one, where building
// the name on the stack took more code.
constexpr Sv userProfileName = "USERPROFILE";
constexpr Sv appDataName = "APPDATA";

constexpr Sv desktopFailed = "O aplicativo foi instalado, mas não foi possível criar o atalho da Área de Trabalho.";

}  // namespace

Error shortcut(const Sv& target, const Sv& link, const Sv& icon, const Sv& workDir) {
    // The values go in in the order the script names them.
    Str filled = fillScript(shortcutScript, {link, target, workDir, icon});
    // The options copied in one piece, where building them took more code.
    Sv args[6];
    memcpy(args, options, sizeof options);
    args[5] = filled;
    return run("powershell.exe", args);
}

void createShortcuts(const Sv& launcher, const Sv& icon, const Sv& installDir) {
    Str desktop = desktopShortcutPath(envGet(userProfileName));
    Str appData = envGet(appDataName);
    Str startMenu = startMenuDir(appData);
    makeFolders(startMenu);  // the shortcut is still tried without it
    // startMenuShortcutPath, from the folder: it ends in an element, never a
    // separator, so the name goes after one "\", where a second join took more code.
    startMenu.add(shortcutAfterSeparator());
    if (shortcut(launcher, desktop, icon, installDir)) showBox(desktopFailed, styleWarning);
    shortcut(launcher, startMenu, icon, installDir);
}
