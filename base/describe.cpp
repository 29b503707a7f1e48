#include "describe.h"

#include "error.h"
#include "utf.h"

Str describeError(uint32_t code) {
    char16_t buf[descriptionRoom];
    size_t n = systemMessage(code, languageUsEnglish, buf, descriptionRoom);
    if (n == 0) n = systemMessage(code, languageDefault, buf, descriptionRoom);
    while (n > 0 && (buf[n - 1] == u'\r' || buf[n - 1] == u'\n')) n--;
    if (n == 0) {
        Str text("winapi error #");
        text.add(decimal(code));
        return text;
    }
    return fromUtf16(buf, n);
}

// Here rather than in error.cpp: a program that fails only silently (the
// uninstaller) then links no description, nor FormatMessageW.
Str errorText(const Error& e) {
    Str text(Sv::ofCString(e->op));
    text.add(' ').add(e->path).add(": ").add(describeError(e->code));
    return text;
}
