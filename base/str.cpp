#include "str.h"

#include <string.h>

Sv Sv::ofCString(const char* s) { return Sv(s, s ? strlen(s) : 0); }

bool Sv::eq(const Sv& o) const { return n == o.n && memcmp(p, o.p, n) == 0; }

size_t Sv::find(char c, size_t from) const {
    for (size_t i = from; i < n; i++)
        if (p[i] == c) return i;
    return n;
}

void Str::reserve(size_t n) {
    if (n < cap_) return;  // room for n bytes and the NUL
    // Blocks come in 16 bytes doubled, so a text that grows a byte at a time
    // moves only a few times.
    size_t cap = 16;
    while (cap <= n) cap *= 2;
    // The old block stays as it is (nothing is given back), so a view of it
    // that add() was handed is still good to read.
    char* p = static_cast<char*>(memAlloc(cap));
    memcpy(p, v_.p, v_.n + 1);
    v_.p = p;
    cap_ = cap;
}

char* Str::resize(size_t n) {
    reserve(n);
    char* b = buf();
    v_.n = n;
    b[n] = 0;
    return b;
}

Str& Str::add(const Sv& text) {
    // text may be this Str's own view, which resize() changes: take it as it
    // is now. It may also point into the block, which resize() may leave
    // behind; the old block keeps its bytes, so the copy reads them there.
    Sv s = text;
    size_t n = v_.n;
    memcpy(resize(n + s.n) + n, s.p, s.n);
    return *this;
}

Str& Str::add(char ch) {
    size_t n = v_.n;
    resize(n + 1)[n] = ch;
    return *this;
}

Str decimal(uint32_t n) {
    char buf[10];
    size_t i = sizeof buf;
    do buf[--i] = char('0' + n % 10);
    while (n /= 10);
    return Str(Sv(buf + i, sizeof buf - i));
}

Str cat(const Sv& a, const Sv& b) {
    Str s(a);
    s.add(b);
    return s;
}

Str cat(const Sv& a, const Sv& b, const Sv& c, const Sv& d, const Sv& e) {
    Str s;
    s.add(a).add(b).add(c).add(d).add(e);
    return s;
}
