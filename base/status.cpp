#include "status.h"

#include "path.h"

bool statusFollows(const Sv& path, uint32_t own) {
    if (own != noAttributes) return (own & attributeReparse) != 0;
    // A volume ends at a separator or at the end of the path.
    size_t v = pathVolumeLen(path);
    return v > 2 && v + 1 >= path.n;
}
