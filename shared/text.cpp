#include "text.h"

Str fill(Sv tmpl, std::initializer_list<Sv> values) {
    Str out;
    const Sv* next = values.begin();
    for (size_t i = 0; i < tmpl.n; i++) {
        if (tmpl[i] == '%' && i + 1 < tmpl.n && tmpl[i + 1] == 's' && next != values.end()) {
            out.add(*next++);
            i++;
        } else {
            out.add(tmpl[i]);
        }
    }
    return out;
}

Str decimal(uint32_t n) {
    char buf[10];
    size_t i = sizeof buf;
    do buf[--i] = char('0' + n % 10); while (n /= 10);
    return Str(Sv(buf + i, sizeof buf - i));
}
