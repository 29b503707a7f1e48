#include "payload.h"

#include "write.h"

// Placed in the image by the build, each file between its two labels.
extern "C" const unsigned char payloadLauncher[], payloadLauncherEnd[], payloadIcon[], payloadIconEnd[],
    payloadUninstaller[], payloadUninstallerEnd[];

const Embedded payloadStore[] = {
    {CARRIED_FOLDER LAUNCHER_FILE_NAME, payloadLauncher, payloadLauncherEnd},
    {CARRIED_FOLDER ICON_FILE_NAME, payloadIcon, payloadIconEnd},
    {CARRIED_FOLDER UNINSTALLER_FILE_NAME, payloadUninstaller, payloadUninstallerEnd},
};

// Kept out of line: inlined into the setup's main, with everything live
// around it there, it took more code than its call does.
[[gnu::noinline]] Error writeEmbedded(const Sv& name, const Sv& target) {
    Bytes file;
    if (Error e = readEmbedded(payloadStore, sizeof payloadStore / sizeof *payloadStore, name, &file)) return e;
    return writeWhole(target, file.data, file.size);
}
