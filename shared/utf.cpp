#include "utf.h"

namespace {

bool cont(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

size_t utf8Decode(const Sv& s, size_t i, uint32_t* cp) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(s.p) + i;
    size_t left = s.n - i;
    unsigned char c = b[0];
    if (c < 0x80) return *cp = c, 1;
    if (c >= 0xC2 && c <= 0xDF && left >= 2 && cont(b[1])) {
        *cp = uint32_t(c & 0x1F) << 6 | (b[1] & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF && left >= 3 && cont(b[1]) && cont(b[2])) {
        if (c == 0xE0 && b[1] < 0xA0) return 0;  // overlong
        *cp = uint32_t(c & 0x0F) << 12 | uint32_t(b[1] & 0x3F) << 6 | (b[2] & 0x3F);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4 && left >= 4 && cont(b[1]) && cont(b[2]) && cont(b[3])) {
        if (c == 0xF0 && b[1] < 0x90) return 0;  // overlong
        if (c == 0xF4 && b[1] > 0x8F) return 0;  // above U+10FFFF
        *cp = uint32_t(c & 0x07) << 18 | uint32_t(b[1] & 0x3F) << 12 | uint32_t(b[2] & 0x3F) << 6 |
              (b[3] & 0x3F);
        return 4;
    }
    return 0;
}

void utf8Append(Str& out, uint32_t cp) {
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
    out.add(Sv(b, len));
}

U16::U16(size_t n) : p_(static_cast<char16_t*>(memAlloc((n + 1) * sizeof(char16_t)))) { setSize(n); }

U16& U16::operator=(U16&& o) noexcept {
    if (this != &o) {
        memFree(p_);
        p_ = o.p_, n_ = o.n_;
        o.p_ = nullptr, o.n_ = 0;
    }
    return *this;
}

U16 toUtf16(const Sv& text) {
    if (text.find(0) < text.n) return U16();
    // No sequence gives more units than it has bytes.
    U16 out(text.n);
    char16_t* u = out.data();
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
    out.setSize(size_t(u - out.data()));
    return out;
}

Str fromUtf16(const char16_t* s, size_t n) {
    Str out;
    for (size_t i = 0; i < n; i++) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            i++;
        }
        utf8Append(out, cp);
    }
    return out;
}
