#include "describe.h"

#include "error.h"
#include "utf.h"

namespace {

// describeError's text, appended to out.
void addDescription(Str& out, uint32_t code) {
    char16_t buf[descriptionRoom];
    size_t n = systemMessage(code, languageUsEnglish, buf, descriptionRoom);
    if (n == 0) n = systemMessage(code, languageDefault, buf, descriptionRoom);
    while (n > 0 && (buf[n - 1] == u'\r' || buf[n - 1] == u'\n')) n--;
    if (n == 0)
        out.add("winapi error #").add(decimal(code));
    else
        addUtf16(out, buf, n);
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
