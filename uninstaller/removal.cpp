#include "removal.h"

#include "path.h"
#include "process.h"
#include "utf.h"

Sv removalFolder(const Sv& localAppData) {
    if (!pathIsAbs(localAppData)) return Sv();
    if (toUtf16(localAppData).size() <= maxWorkDir) return localAppData;
    // The volume and the separator after it, which an absolute path has
    // unless it is a share's root.
    size_t root = pathVolumeLen(localAppData) + 1;
    return localAppData.sub(0, root < localAppData.n ? root : localAppData.n);
}
