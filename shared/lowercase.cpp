#include "lowercase.h"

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

bool cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// The smallest code point that needs a sequence of each length.
const uint32_t leastForLen[] = {0, 0, 0x80, 0x800, 0x10000};

// Length of the UTF-8 sequence at s[i] and its value, or 0 for an invalid
// byte. Surrogates and values above U+10FFFF need no check: nothing maps
// there, so their bytes come out as they went in.
size_t decode(Sv s, size_t i, uint32_t* cp) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.p) + i;
    size_t left = s.n - i;
    if (b[0] < 0x80) return *cp = b[0], 1;
    size_t len = b[0] >= 0xF0 ? 4 : b[0] >= 0xE0 ? 3 : 2;
    if (b[0] < 0xC2 || b[0] > 0xF4 || left < len) return 0;
    uint32_t v = b[0] & (0x7F >> len);
    for (size_t k = 1; k < len; k++) {
        if (!cont(b[k])) return 0;
        v = v << 6 | (b[k] & 0x3F);
    }
    if (v < leastForLen[len]) return 0;  // overlong
    *cp = v;
    return len;
}

void encode(uint32_t cp, Str* out) {
    char b[4];
    size_t len;
    if (cp < 0x80) {
        b[0] = char(cp), len = 1;
    } else if (cp < 0x800) {
        b[0] = char(0xC0 | cp >> 6), b[1] = char(0x80 | (cp & 0x3F)), len = 2;
    } else if (cp < 0x10000) {
        b[0] = char(0xE0 | cp >> 12), b[1] = char(0x80 | (cp >> 6 & 0x3F));
        b[2] = char(0x80 | (cp & 0x3F)), len = 3;
    } else {
        b[0] = char(0xF0 | cp >> 18), b[1] = char(0x80 | (cp >> 12 & 0x3F));
        b[2] = char(0x80 | (cp >> 6 & 0x3F)), b[3] = char(0x80 | (cp & 0x3F)), len = 4;
    }
    out->add(Sv(b, len));
}

}  // namespace

uint32_t lowerChar(uint32_t cp) {
    // The last range that starts at or before cp is the only one that can hold it.
    size_t lo = 0, hi = rangeCount;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (rangeFirst(mid) <= cp) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return cp;
    size_t i = lo - 1;
    uint32_t shift = lowerRanges[i] >> 3 & 1;  // stride 2: every other code point
    uint32_t count = (lowerRanges[i] >> 4 & 0x7F) + 1;
    uint32_t off = cp - rangeFirst(i);
    if ((off & shift) != 0 || (off >> shift) >= count) return cp;
    return uint32_t(int32_t(cp) + rangeDelta(i));
}

Str lowerCase(Sv utf8) {
    Str out;
    for (size_t i = 0; i < utf8.n;) {
        uint32_t cp = 0;
        size_t len = decode(utf8, i, &cp);
        if (len == 0) {
            out.add(utf8[i]);
            i++;
            continue;
        }
        encode(lowerChar(cp), &out);
        i += len;
    }
    return out;
}
