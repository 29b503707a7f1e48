#include "payload.h"

#include "store.h"
#include "write.h"

// Placed in the image by the build, with the lengths it measured.
extern "C" const unsigned char payloadLauncher[], payloadIcon[], payloadUninstaller[];
extern "C" const size_t payloadLauncherSize, payloadIconSize, payloadUninstallerSize;

namespace {

const Embedded store[] = {
    {carriedLauncher, payloadLauncher, &payloadLauncherSize},
    {carriedIcon, payloadIcon, &payloadIconSize},
    {carriedUninstaller, payloadUninstaller, &payloadUninstallerSize},
};

}  // namespace

// Kept out of line: inlined into the setup's main, with everything live
// around it there, it took more code than its call does.
[[gnu::noinline]] Error writeEmbedded(const Sv& name, const Sv& target) {
    Bytes file;
    if (Error e = readEmbedded(store, sizeof store / sizeof *store, name, &file)) return e;
    return writeWhole(target, file.data, file.size);
}
