#include "str.h"

#include <string.h>

Sv Sv::z(const char* s) { return Sv(s, s ? strlen(s) : 0); }

bool Sv::eq(const Sv& o) const { return n == o.n && memcmp(p, o.p, n) == 0; }

bool Sv::startsWith(const Sv& o) const { return n >= o.n && memcmp(p, o.p, o.n) == 0; }

size_t Sv::find(char c, size_t from) const {
    for (size_t i = from; i < n; i++)
        if (p[i] == c) return i;
    return n;
}

Str& Str::operator=(Str&& o) noexcept {
    if (this != &o) {
        memFree(p_);
        p_ = o.p_, n_ = o.n_, cap_ = o.cap_;
        o.p_ = nullptr, o.n_ = o.cap_ = 0;
    }
    return *this;
}

void Str::reserve(size_t n) {
    if (n < cap_) return;  // room for n bytes and the NUL
    size_t cap = cap_ ? cap_ : 16;
    while (cap <= n) cap *= 2;
    p_ = static_cast<char*>(memRealloc(p_, cap));
    cap_ = cap;
}

Str& Str::add(const Sv& s) {
    // s may point into this very buffer, which reserve() may move.
    bool inside = p_ && s.p >= p_ && s.p < p_ + cap_;
    size_t at = inside ? size_t(s.p - p_) : 0;
    reserve(n_ + s.n);
    memmove(p_ + n_, inside ? p_ + at : s.p, s.n);
    n_ += s.n;
    p_[n_] = 0;
    return *this;
}

Str cat(const Sv& a, const Sv& b, const Sv& c, const Sv& d, const Sv& e) {
    Str s;
    s.add(a).add(b).add(c).add(d).add(e);
    return s;
}
