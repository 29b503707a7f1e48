#include "powershell.h"

Str fillScript(const Sv& tmpl, std::initializer_list<Sv> values) {
    Str out;
    const Sv* next = values.begin();
    for (size_t i = 0; i < tmpl.n; i++) {
        if (tmpl[i] == '%' && i + 1 < tmpl.n && tmpl[i + 1] == 's' && next != values.end()) {
            psEsc(out, *next++);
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

void psEsc(Str& out, const Sv& text) {
    for (size_t i = 0; i < text.n; i++) {
        // U+2018..U+201B are E2 80 98..9B; E2 only ever starts a character, so
        // these three bytes in a row are always that one character.
        size_t len = 1;
        if (text[i] == '\'') {
            out.add(text[i]);
        } else if (i + 2 < text.n && text[i] == '\xE2' && text[i + 1] == '\x80' &&
                   (unsigned char)text[i + 2] >= 0x98 && (unsigned char)text[i + 2] <= 0x9B) {
            len = 3;
            out.add(text.sub(i, 3));
        }
        out.add(text.sub(i, len));
        i += len - 1;
    }
}
