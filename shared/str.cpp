#include "str.h"

#include <string.h>

Sv Sv::ofCString(const char* s) { return Sv(s, s ? strlen(s) : 0); }

bool Sv::eq(const Sv& o) const { return n == o.n && memcmp(p, o.p, n) == 0; }

bool Sv::startsWith(const Sv& o) const { return n >= o.n && memcmp(p, o.p, o.n) == 0; }

size_t Sv::find(char c, size_t from) const {
    for (size_t i = from; i < n; i++)
        if (p[i] == c) return i;
    return n;
}

Str& Str::operator=(Str&& o) noexcept {
    if (this != &o) {
        release();
        v_ = o.v_, cap_ = o.cap_;
        o.v_ = Sv(), o.cap_ = 0;
    }
    return *this;
}

void Str::reserve(size_t n) {
    if (n < cap_) return;  // room for n bytes and the NUL
    size_t cap = cap_ ? cap_ : 16;
    while (cap <= n) cap *= 2;
    v_.p = static_cast<char*>(memRealloc(cap_ ? buf() : nullptr, cap));
    cap_ = cap;
}

char* Str::resize(size_t n) {
    reserve(n);
    v_.n = n;
    buf()[n] = 0;
    return buf();
}

Str& Str::add(const Sv& text) {
    // text may be this Str's own view, which resize() changes, or point into
    // its buffer, which resize() may move: take it as it is now.
    Sv s = text;
    bool inside = cap_ && s.p >= v_.p && s.p < v_.p + cap_;
    size_t at = inside ? size_t(s.p - v_.p) : 0;
    size_t n = v_.n;
    char* p = resize(n + s.n);
    memmove(p + n, inside ? p + at : s.p, s.n);
    return *this;
}

Str cat(const Sv& a, const Sv& b, const Sv& c, const Sv& d, const Sv& e) {
    Str s;
    s.add(a).add(b).add(c).add(d).add(e);
    return s;
}
