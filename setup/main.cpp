// The setup: puts the product into the user's programs folder, tells the
// user the outcome and starts the installed launcher.
#include "box.h"
#include "env.h"
#include "error.h"
#include "folders.h"
#include "payload.h"
#include "process.h"
#include "product.h"
#include "registration.h"
#include "shortcuts.h"

namespace {

constexpr Sv noUserFolder = "Não foi possível localizar a pasta do usuário do Windows.";
constexpr Sv installFailed = "Falha ao instalar: ";
constexpr Sv completed =
    "Instalação concluída!\n\n"
    "O atalho com a logo Varno foi criado na Área de Trabalho.\n"
    "O Painel de Varere abrirá exclusivamente no Google Chrome.";

}  // namespace

int main() {
    Str localAppData = envGet("LOCALAPPDATA");
    if (localAppData.empty()) {
        showBox(noUserFolder, styleError);
        return 0;
    }
    Str dir = installDir(localAppData);
    if (Error e = makeFolders(dir)) {
        showBox(errorText(e), styleError);
        return 0;
    }
    Str launcher = launcherPath(localAppData);
    Str icon = iconPath(localAppData);
    Str uninstaller = uninstallerPath(localAppData);
    // The carried files, one after the other: the first that fails ends the setup.
    Error e = writeEmbedded(carriedLauncher, launcher);
    if (!e) e = writeEmbedded(carriedIcon, icon);
    if (!e) e = writeEmbedded(carriedUninstaller, uninstaller);
    if (e) {
        showBox(cat(installFailed, errorText(e)), styleError);
        return 0;
    }
    createShortcuts(launcher, icon, dir);
    registerUninstall(icon, uninstaller);
    showBox(completed, styleInformation);
    start({launcher, Args(), Sv()});  // a launcher that does not start is not the setup's failure
    return 0;
}
