#include "utf.h"

namespace {

bool cont(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 form of cp.
size_t utf8Length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

// Writes the UTF-8 form of cp (surrogates included, as three bytes) at out
// and returns its length: the lead byte 0xxxxxxx, 110xxxxx, 1110xxxx or
// 11110xxx, then one 10xxxxxx for each further six bits.
size_t utf8Put(char* out, uint32_t cp) {
    size_t len = utf8Length(cp);
    if (len == 1) return out[0] = char(cp), 1;
    for (size_t k = len - 1; k > 0; k--, cp >>= 6) out[k] = char(0x80 | (cp & 0x3F));
    uint32_t lead = len == 2 ? 0xC0 : len == 3 ? 0xE0 : 0xF0;
    out[0] = char(lead | cp);
    return len;
}

}  // namespace

size_t utf8Decode(const Sv& s, size_t i, uint32_t* cp) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.p) + i;
    unsigned char c = b[0];
    if (c < 0x80) return *cp = c, 1;
    // The lead byte gives the length: 110xxxxx two bytes, 1110xxxx three,
    // 11110xxx four. A continuation byte (10xxxxxx) and F8..FF begin none.
    size_t len = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0 || len > s.n - i) return 0;
    uint32_t v = c & (0x7F >> len);  // the lead byte's x bits
    for (size_t k = 1; k < len; k++) {
        if (!cont(b[k])) return 0;
        v = v << 6 | (b[k] & 0x3F);
    }
    // The shortest form only (the length the encoding gives v), and nothing
    // above U+10FFFF.
    if (utf8Length(v) != len || v > 0x10FFFF) return 0;
    *cp = v;
    return len;
}

void utf8Append(Str& out, uint32_t cp) {
    char b[4];
    out.add(Sv(b, utf8Put(b, cp)));
}

U16::U16(size_t n) : p_(static_cast<char16_t*>(memAlloc((n + 1) * sizeof(char16_t)))) { setSize(n); }

size_t toUtf16At(const Sv& text, char16_t* out) {
    char16_t* u = out;
    for (size_t i = 0; i < text.n;) {
        uint32_t cp = 0;
        size_t len = utf8Decode(text, i, &cp);
        if (len == 0) cp = 0xFFFD, len = 1;
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *u++ = char16_t(0xD800 | (cp >> 10));
            cp = 0xDC00 | (cp & 0x3FF);
        }
        *u++ = char16_t(cp);
    }
    *u = 0;
    return size_t(u - out);
}

U16 toUtf16(const Sv& text) {
    if (text.find(0) < text.n) return U16();
    // toUtf16At writes the terminator: the units need no other.
    auto units = static_cast<char16_t*>(memAlloc((text.n + 1) * sizeof(char16_t)));
    return U16(units, toUtf16At(text, units));
}

void addUtf16(Str& out, const char16_t* s, size_t n) {
    size_t w = out.size();
    // No unit gives more than three bytes; a pair gives four for two.
    char* b = out.resize(w + 3 * n);
    for (size_t i = 0; i < n; i++) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            i++;
        }
        w += utf8Put(b + w, cp);
    }
    out.truncate(w);
}

Str fromUtf16(const char16_t* s, size_t n) {
    Str out;
    addUtf16(out, s, n);
    return out;
}
