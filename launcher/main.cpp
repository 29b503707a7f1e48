// The launcher: opens the product's counter panel in Google Chrome as an app
// window with a Chrome profile of the product's own, then ends.
#include "box.h"
#include "chrome.h"
#include "env.h"
#include "error.h"
#include "folders.h"
#include "path.h"
#include "process.h"
#include "product.h"

namespace {

#define PANEL_URL "https://" VARNO_PANEL_HOST "/razazo?desktop=1"
constexpr Sv appArgument = "--app=" PANEL_URL;

constexpr Sv chromeMissing =
    "O Google Chrome não foi encontrado neste computador.\n\n"
    "Instale o Google Chrome e abra novamente o " PRODUCT_DISPLAY_NAME ".";
constexpr Sv chromeFailed = "Não foi possível abrir o Google Chrome.\n\n";

// The profile folder as a full path: Chrome runs in its own folder, so a
// relative one would name a different place for it than the one made here.
Str chromeProfile() { return absolutePath(profileDir(envGet("LOCALAPPDATA"))); }

}  // namespace

int main() {
    Str chrome = findChrome();
    if (chrome.empty()) {
        showBox(chromeMissing, styleWarning);
        return 0;
    }
    Str profile = chromeProfile();
    makeFolders(profile);  // Chrome makes do without it
    Str userDataArgument = cat("--user-data-dir=", profile);
    const Sv args[] = {appArgument,         "--start-maximized",          userDataArgument,
                       "--no-first-run",    "--no-default-browser-check", "--disable-session-crashed-bubble",
                       "--disable-infobars"};
    Error e = start({chrome, args, pathDir(chrome)});
    if (e) showBox(cat(chromeFailed, errorText(e)), styleError);
    return 0;
}
