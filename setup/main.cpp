// The setup: puts the product into the user's programs folder, tells the
// user the outcome and starts the installed launcher.
#include "box.h"
#include "error.h"
#include "payload.h"
#include "platform.h"
#include "process.h"
#include "product.h"

namespace {

constexpr Sv noUserFolder = "Não foi possível localizar a pasta do usuário do Windows.";
constexpr Sv installFailed = "Falha ao instalar: ";
constexpr Sv completed =
    "Instalação concluída!\n\n"
    "O atalho com a logo Varno foi criado na Área de Trabalho.\n"
    "O Painel de Varere abrirá exclusivamente no Google Chrome.";

void tell(Sv text, uint32_t style) { box(productDisplayName, text, style); }

// Writes the three carried files; the order does not matter.
Error extractPayload(Sv localAppData) {
    struct Pair {
        Sv name;
        Str target;
    } table[] = {
        {"payload/Varno Tavik Razazo.exe", launcherPath(localAppData)},
        {"payload/varno-tavik.ico", iconPath(localAppData)},
        {"payload/Uninstall.exe", uninstallerPath(localAppData)},
    };
    for (Pair& p : table)
        if (Error e = writeEmbedded(p.name, p.target)) return e;
    return Error();
}

}  // namespace

int main() {
    Str localAppData = envGet("LOCALAPPDATA");
    if (localAppData.empty()) {
        tell(noUserFolder, styleError);
        return 0;
    }
    if (Error e = makeFolders(installDir(localAppData))) {
        tell(errorText(e), styleError);
        return 0;
    }
    if (Error e = extractPayload(localAppData)) {
        tell(cat(installFailed, errorText(e)), styleError);
        return 0;
    }
    tell(completed, styleInformation);
    start({launcherPath(localAppData), {}, Sv()});
    return 0;
}
