#include "lowercase.h"

#include "utf.h"

namespace {

// lowerRanges[i] = first << 11 | (count - 1) << 4 | (stride - 1) << 3 | delta bits 18..16,
// lowerDeltaLow[i] = delta bits 15..0; see tools/gen-lowercase.py.
#include "lowercase_table.inc"

const size_t rangeCount = sizeof lowerRanges / sizeof lowerRanges[0];
static_assert(rangeCount == sizeof lowerDeltaLow / sizeof lowerDeltaLow[0], "one delta per range");

uint32_t rangeFirst(size_t i) { return lowerRanges[i] >> 11; }

// The 19-bit two's complement delta of range i.
int32_t rangeDelta(size_t i) {
    int32_t d = int32_t((lowerRanges[i] & 7) << 16 | lowerDeltaLow[i]);
    return d & 0x40000 ? d - 0x80000 : d;
}

}  // namespace

uint32_t lowerChar(uint32_t cp) {
    // The last range that starts at or before cp is the only one that can hold it.
    size_t lo = 0, hi = rangeCount;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (rangeFirst(mid) <= cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0) return cp;
    size_t i = lo - 1;
    uint32_t shift = lowerRanges[i] >> 3 & 1;  // stride 2: every other code point
    uint32_t count = (lowerRanges[i] >> 4 & 0x7F) + 1;
    uint32_t off = cp - rangeFirst(i);
    if ((off & shift) != 0 || (off >> shift) >= count) return cp;
    return uint32_t(int32_t(cp) + rangeDelta(i));
}

Str lowerCase(const Sv& utf8) {
    Str out;
    for (size_t i = 0; i < utf8.n;) {
        uint32_t cp = 0;
        size_t len = utf8Decode(utf8, i, &cp);
        if (len == 0) {
            out.add(utf8[i]);
            i++;
            continue;
        }
        utf8Append(out, lowerChar(cp));
        i += len;
    }
    return out;
}
