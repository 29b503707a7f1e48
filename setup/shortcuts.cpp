#include "shortcuts.h"

#include "box.h"
#include "env.h"
#include "folders.h"
#include "powershell.h"
#include "process.h"
#include "product.h"
#include "scripts.h"

namespace {

constexpr Sv desktopFailed = "O aplicativo foi instalado, mas não foi possível criar o atalho da Área de Trabalho.";

}  // namespace

Error shortcut(const Sv& target, const Sv& link, const Sv& icon, const Sv& workDir) {
    // The values go in in the order the script names them.
    Str script = fillScript(shortcutScript, {link, target, workDir, icon});
    const Sv args[] = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", script};
    return run("powershell.exe", args);
}

void createShortcuts(const Sv& launcher, const Sv& icon, const Sv& installDir) {
    Str desktop = desktopShortcutPath(envGet("USERPROFILE"));
    Str appData = envGet("APPDATA");
    makeFolders(startMenuDir(appData));  // the shortcut is still tried without it
    Str startMenu = startMenuShortcutPath(appData);
    if (shortcut(launcher, desktop, icon, installDir)) showBox(desktopFailed, styleWarning);
    shortcut(launcher, startMenu, icon, installDir);
}
