// The uninstaller: after one question removes the shortcuts, the uninstall
// entry, the installed folder and the launcher's data folder.
#include "box.h"
#include "env.h"
#include "powershell.h"
#include "process.h"
#include "product.h"
#include "removal.h"
#include "remove.h"
#include "scripts.h"

namespace {

constexpr Sv confirm = "Deseja remover o " PRODUCT_DISPLAY_NAME " deste computador?";
constexpr Sv farewell = "Aplicativo removido. Obrigado por usar o Varno Tavik.";

// Both folders go in a hidden PowerShell that outlives the uninstaller: its
// pause covers the uninstaller's own exit, since Uninstall.exe lies in the
// folder it removes.
void startRemoval(const Sv& localAppData) {
    if (localAppData.empty()) return;
    Str script = fillScript(removalScript, {installDir(localAppData), dataDir(localAppData)});
    const Sv args[] = {"-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden", "-Command", script};
    startHidden("powershell.exe", args, removalFolder(localAppData));
}

}  // namespace

int main() {
    if (showBox(confirm, styleQuestion) != answerYes) return 0;
    Str localAppData = envGet("LOCALAPPDATA");
    Str userProfile = envGet("USERPROFILE");
    Str appData = envGet("APPDATA");
    // An empty variable would make the location relative to the current
    // folder, which is nobody's to remove.
    if (!userProfile.empty()) removeFile(desktopShortcutPath(userProfile));
    if (!appData.empty()) removeFile(startMenuShortcutPath(appData));
    static constexpr Sv regDelete[] = {"delete", uninstallKey, "/f"};
    runToEnd("reg.exe", regDelete);
    showBox(farewell, styleInformation);
    startRemoval(localAppData);
    return 0;
}
