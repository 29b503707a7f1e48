// How a Windows error code is described: the system's message text, in US
// English where it has one, else in its default language, less the line
// breaks it ends with; "winapi error #<code>" where it has none. The
// system's lookup is handed in, so that the rule runs against a table in the
// tests.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "str.h"
#include "powershell.h"
#include "utf.h"

constexpr uint32_t languageUsEnglish = 0x409;
constexpr uint32_t languageDefault = 0;  // the system's own choice
constexpr size_t descriptionRoom = 512;  // UTF-16 units

// message(code, language, buf, room) writes the message text of code in
// language into buf (at most room units, inserts ignored) and returns its
// length, or 0 when the system has none there.
template <class Message>
Str describeCode(uint32_t code, Message message) {
    char16_t buf[descriptionRoom];
    size_t n = message(code, languageUsEnglish, buf, descriptionRoom);
    if (n == 0) n = message(code, languageDefault, buf, descriptionRoom);
    while (n > 0 && (buf[n - 1] == u'\r' || buf[n - 1] == u'\n')) n--;
    if (n == 0) return cat("winapi error #", decimal(code));
    return fromUtf16(buf, n);
}
