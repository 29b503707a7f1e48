#include "describe.h"

#include <initializer_list>

#include "error.h"
#include "utf.h"

namespace {

// describeError's text, appended to out: errorText then builds no text of
// its own for it.
void addDescription(Str& out, uint32_t code) {
    char16_t buf[descriptionRoom];
    // One call in a loop, smaller than two calls of seven arguments each.
    size_t n = 0;
    for (uint32_t language : {languageUsEnglish, languageDefault})
        if (n == 0) n = systemMessage(code, language, buf, descriptionRoom);
    while (n > 0 && (buf[n - 1] == u'\r' || buf[n - 1] == u'\n')) n--;
    const char16_t* text = buf;
    if (n == 0) {
        // "winapi error #<code>", written backwards from the end of buf: it
        // goes through the message's conversion and builds no text of its own.
        size_t i = descriptionRoom;
        do buf[--i] = char16_t(u'0' + code % 10);
        while (code /= 10);
        const Sv head = "winapi error #";
        for (size_t k = head.n; k > 0;) buf[--i] = char16_t(head[--k]);
        text = buf + i, n = descriptionRoom - i;
    }
    addUtf16(out, text, n);
}

}  // namespace

Str describeError(uint32_t code) {
    Str text;
    addDescription(text, code);
    return text;
}

// Here rather than in error.cpp: a program that fails only silently (the
// uninstaller) then links no description, nor FormatMessageW.
Str errorText(const Error& e) {
    Str text(Sv::ofCString(e->op));
    text.add(' ').add(e->path).add(": ");
    addDescription(text, e->code);
    return text;
}
