// Helpers shared by the fuzz targets: a failed property, and a UTF-8 reader
// written apart from the product's so that the two can be compared.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "../unit/native_memory.h"
#include "str.h"

// The programs keep their memory for the process's life; a fuzz run is
// a great many runs' worth in one process, so each input gives back what
// it took when it is done. Declared first in the entry, it goes last.
struct ReleaseAfterInput {
    ReleaseAfterInput() = default;
    ReleaseAfterInput(const ReleaseAfterInput&) = delete;
    ReleaseAfterInput& operator=(const ReleaseAfterInput&) = delete;
    ~ReleaseAfterInput() { memReleaseAll(); }
};

// A failed property stops the run so that libFuzzer saves the input.
#define CHECK(cond)                                                                      \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            __builtin_trap();                                                            \
        }                                                                                \
    } while (0)

inline std::string str(const Str& v) { return std::string(v.cString(), v.size()); }
inline Sv sv(const std::string& v) { return Sv(v.data(), v.size()); }

// A copy of a text in a block of exactly its size, so that AddressSanitizer
// sees a read one past the end (a std::string has a NUL and spare room there).
struct Exact {
    std::unique_ptr<char[]> p;
    size_t n;
    explicit Exact(const std::string& s) : p(new char[s.size()]), n(s.size()) { memcpy(p.get(), s.data(), n); }
    Sv sv() const { return Sv(p.get(), n); }
};

// Splits data at every sep byte into at most max pieces; the bytes after the
// last allowed piece are dropped.
inline std::vector<std::string> splitAt(const uint8_t* data, size_t size, char sep, size_t max) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; i++) {
        if (char(data[i]) == sep) {
            if (out.size() == max) break;
            out.emplace_back();
        } else {
            out.back() += char(data[i]);
        }
    }
    return out;
}

// Length of the well-formed UTF-8 sequence at s[i] (Unicode Table 3-7, plus
// the encoded surrogates ED A0 80..ED BF BF that the product accepts) with its
// code point in *cp, or 0 when none starts there. Table-driven on purpose: the
// product decodes with arithmetic checks.
inline size_t refDecode(const std::string& s, size_t i, uint32_t* cp) {
    struct Row {
        uint8_t lo, hi;    // lead byte range
        uint8_t len;       // sequence length
        uint8_t lo2, hi2;  // allowed range of the second byte
    };
    static const Row rows[] = {
        {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
        {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0xBF}, {0xEE, 0xEF, 3, 0x80, 0xBF},
        {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    uint8_t b0 = uint8_t(s[i]);
    for (const Row& r : rows) {
        if (b0 < r.lo || b0 > r.hi) continue;
        if (r.len == 1) return *cp = b0, 1;
        if (s.size() - i < r.len) return 0;
        uint8_t b1 = uint8_t(s[i + 1]);
        if (b1 < r.lo2 || b1 > r.hi2) return 0;
        static const uint32_t leadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
        uint32_t v = b0 & leadMask[r.len];
        for (size_t k = 1; k < r.len; k++) {
            uint8_t b = uint8_t(s[i + k]);
            if (b < 0x80 || b > 0xBF) return 0;
            v = v * 64 + (b - 0x80);
        }
        *cp = v;
        return r.len;
    }
    return 0;
}

inline bool isSurrogate(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }
inline bool isHigh(uint32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
inline bool isLow(uint32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

// The UTF-8 bytes of cp, surrogates as three bytes.
inline std::string refEncode(uint32_t cp) {
    std::string o;
    if (cp < 0x80) {
        o += char(cp);
    } else if (cp < 0x800) {
        o += char(0xC0 + cp / 64), o += char(0x80 + cp % 64);
    } else if (cp < 0x10000) {
        o += char(0xE0 + cp / 4096), o += char(0x80 + cp / 64 % 64), o += char(0x80 + cp % 64);
    } else {
        o += char(0xF0 + cp / 262144), o += char(0x80 + cp / 4096 % 64);
        o += char(0x80 + cp / 64 % 64), o += char(0x80 + cp % 64);
    }
    return o;
}
