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

// The installed files' paths: a union, so that they are not first made empty
// (an array of empty views is copied from a template among writable data).
union Files {
    Files() {}
    Sv installed[3];
};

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
    // Each carried file goes into the install folder made above, under its
    // installed name, in the store's order: one loop, where a call for each
    // took more code.
    Files files;
    Sv* installed = files.installed;
    for (size_t i = 0; i < 3; i++) {
        const Sv& carried = payloadStore[i].name;
        Sv name = installedName(carried);
        installed[i] = inFolder(dir, name.p, name.n);  // a text's bytes stay, so the view does
        if (Error e = writeEmbedded(carried, installed[i])) {
            showBox(Str(installFailed).add(errorText(e)), styleError);
            return 0;
        }
    }
    const Sv& launcher = installed[0];
    const Sv& icon = installed[1];
    const Sv& uninstaller = installed[2];
    createShortcuts(launcher, icon, dir);
    registerUninstall(icon, uninstaller);
    showBox(completed, styleInformation);
    start({launcher, Args(), Sv()});  // a launcher that does not start is not the setup's failure
    return 0;
}
