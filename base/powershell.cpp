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

void psEsc(Str& out, const Sv& text) {
    for (size_t i = 0; i < text.n;) {
        size_t quote = psQuoteAt(text.p, text.n, i);
        if (quote) out.add(text.sub(i, quote));  // a quote is written twice
        size_t len = quote ? quote : 1;
        out.add(text.sub(i, len));
        i += len;
    }
}
