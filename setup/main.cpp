// The setup: puts the product into the user's programs folder, tells the
// user the outcome and starts the installed launcher.
#include "box.h"
#include "env.h"
#include "error.h"
#include "folders.h"
#include "path.h"
#include "payload.h"
#include "process.h"
#include "product.h"
#include "registration.h"
#include "shortcuts.h"

namespace {

constexpr Sv localAppDataName = "LOCALAPPDATA";  // a constant the call points at (shortcuts.cpp)
constexpr Sv noUserFolder = "Não foi possível localizar a pasta do usuário do Windows.";
constexpr Sv installFailed = "Falha ao instalar: ";
constexpr Sv completed =
    "Instalação concluída!\n\n"
    "O atalho com a logo Varno foi criado na Área de Trabalho.\n"
    "O Painel de Varere abrirá exclusivamente no Google Chrome.";

// Where a carried file goes: into the install folder made above, under its
// installed name.
Str installedPath(const Sv& dir, const Sv& carried) { return pathJoin({dir, installedName(carried)}); }

// Writes the three carried files; the order does not matter.
Error extractPayload(const Sv& launcher, const Sv& icon, const Sv& uninstaller) {
    if (Error e = writeEmbedded(carriedLauncher(), launcher)) return e;
    if (Error e = writeEmbedded(carriedIcon(), icon)) return e;
    return writeEmbedded(carriedUninstaller(), uninstaller);
}

}  // namespace

int main() {
    Str localAppData = envGet(localAppDataName);
    if (localAppData.empty()) {
        showBox(noUserFolder, styleError);
        return 0;
    }
    Str dir = installDir(localAppData);
    if (Error e = makeFolders(dir)) {
        showBox(errorText(e), styleError);
        return 0;
    }
    Str launcher = installedPath(dir, carriedLauncher());
    Str icon = installedPath(dir, carriedIcon());
    Str uninstaller = installedPath(dir, carriedUninstaller());
    if (Error e = extractPayload(launcher, icon, uninstaller)) {
        showBox(Str(installFailed).add(errorText(e)), styleError);
        return 0;
    }
    createShortcuts(launcher, icon, dir);
    registerUninstall(icon, uninstaller);
    showBox(completed, styleInformation);
    start({launcher, Args(), Sv()});  // a launcher that does not start is not the setup's failure
    return 0;
}
