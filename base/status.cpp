#include "status.h"

#include "path.h"

namespace {

const uint32_t errorCantAccessFile = 1920;

// Whether the own attributes leave the decision to the read through links.
bool decidedThroughLinks(const Sv& path, uint32_t own) {
    if (own != noAttributes) return (own & attributeReparse) != 0;
    // A volume ends at a separator or at the end of the path.
    size_t v = pathVolumeLen(path);
    return v > 2 && v + 1 >= path.n;
}

// Whether a read through links that failed with followedCode is an app
// execution alias, whose own attributes stand.
bool isExecutionAlias(uint32_t own, uint32_t followedCode) {
    return own != noAttributes && followedCode == errorCantAccessFile;
}

}  // namespace

Error fileStatus(const Sv& path, bool* isFolder) {
    uint32_t code = 0;
    uint32_t a = ownAttributes(path, &code);
    if (decidedThroughLinks(path, a)) {
        uint32_t c = 0;
        uint32_t t = followedAttributes(path, &c);
        if (t != noAttributes || !isExecutionAlias(a, c)) a = t, code = c;
    }
    if (a == noAttributes) return fail("stat", path, code);
    *isFolder = (a & attributeFolder) != 0;
    return Error();
}
