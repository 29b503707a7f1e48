#include "payload.h"

#include "store.h"
#include "write.h"

// Placed in the image by the build, each file between its two labels.
extern "C" const unsigned char payloadLauncher[], payloadLauncherEnd[], payloadIcon[], payloadIconEnd[],
    payloadUninstaller[], payloadUninstallerEnd[];

namespace {

const Embedded store[] = {
    {carriedLauncher, payloadLauncher, payloadLauncherEnd},
    {carriedIcon, payloadIcon, payloadIconEnd},
    {carriedUninstaller, payloadUninstaller, payloadUninstallerEnd},
};

}  // namespace

// Kept out of line: inlined into the setup's main, with everything live
// around it there, it took more code than its call does.
[[gnu::noinline]] Error writeEmbedded(const Sv& name, const Sv& target) {
    Bytes file;
    if (Error e = readEmbedded(store, sizeof store / sizeof *store, name, &file)) return e;
    return writeWhole(target, file.data, file.size);
}
