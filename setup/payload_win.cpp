#include "payload.h"

#include "store.h"
#include "write.h"

// Placed in the image by the build, each file between its two labels.
extern "C" const unsigned char payloadLauncher[], payloadLauncherEnd[], payloadIcon[], payloadIconEnd[],
    payloadUninstaller[], payloadUninstallerEnd[];

namespace {

const Embedded payloadStore[] = {
    {carriedLauncher, payloadLauncher, payloadLauncherEnd},
    {carriedIcon, payloadIcon, payloadIconEnd},
    {carriedUninstaller, payloadUninstaller, payloadUninstallerEnd},
};

}  // namespace

Error writeEmbedded(const Sv& name, const Sv& target) {
    Bytes file;
    if (Error e = readEmbedded(payloadStore, sizeof payloadStore / sizeof *payloadStore, name, &file)) return e;
    return writeWhole(target, file.data, file.size);
}
