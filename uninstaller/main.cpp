// The uninstaller: after one question removes the shortcuts, the uninstall
// entry, the installed folder and the launcher's data folder.
#include "box.h"
#include "path.h"
#include "platform.h"
#include "process.h"
#include "product.h"
#include "text.h"

namespace {

constexpr Sv confirm = "Deseja remover o Varno Tavik Varere deste computador?";
constexpr Sv farewell = "Aplicativo removido. Obrigado por usar o Varno Tavik.";
constexpr Sv removalScript =
    "Start-Sleep -Milliseconds 900; "
    "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue; "
    "Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue";

// An empty variable would make the location relative to the current folder,
// which is nobody's to remove.
void removeShortcut(const Sv& base, Str (*location)(const Sv&)) {
    if (!base.empty()) removeFile(location(base));
}

// Both folders go in a hidden PowerShell that outlives the uninstaller: its
// pause covers the uninstaller's own exit, since Uninstall.exe lies in the
// folder it removes. It runs in LOCALAPPDATA, outside both folders, since a
// process's current folder cannot be removed.
void startRemoval(const Sv& localAppData) {
    if (localAppData.empty()) return;
    Str script = fill(removalScript, {psEsc(installDir(localAppData)), psEsc(dataDir(localAppData))});
    startFound("powershell.exe", {"-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden", "-Command", script},
               pathIsAbs(localAppData) ? localAppData : Sv());
}

}  // namespace

int main() {
    if (box(productDisplayName, confirm, styleQuestion) != answerYes) return 0;
    Str localAppData = envGet("LOCALAPPDATA");
    Str userProfile = envGet("USERPROFILE");
    Str appData = envGet("APPDATA");
    removeShortcut(userProfile, desktopShortcutPath);
    removeShortcut(appData, startMenuShortcutPath);
    run("reg.exe", {"delete", uninstallKey, "/f"});
    box(productDisplayName, farewell, styleInformation);
    startRemoval(localAppData);
    return 0;
}
