// PowerShell single-quoted literals and the script templates filled with them.
#pragma once
#include <stddef.h>

#include <initializer_list>

#include "str.h"

// Length of the character PowerShell takes for a single quote (U+0027,
// U+2018, U+2019, U+201A, U+201B) that starts at s[i] of the n bytes at s,
// or 0 when none starts there.
constexpr size_t psQuoteAt(const char* s, size_t n, size_t i) {
    if (s[i] == '\'') return 1;
    // U+2018..U+201B are E2 80 98..9B; E2 only ever starts a character, so
    // these three bytes in a row are always that one character.
    bool curly = i + 2 < n && s[i] == '\xE2' && s[i + 1] == '\x80' && static_cast<unsigned char>(s[i + 2]) >= 0x98 &&
                 static_cast<unsigned char>(s[i + 2]) <= 0x9B;
    return curly ? 3 : 0;
}

// Appends text as the inside of a PowerShell single-quoted literal: every
// character PowerShell takes for a single quote (U+0027, U+2018, U+2019,
// U+201A, U+201B) written twice, everything else unchanged. Works on whole
// UTF-8 characters, so a multi-byte character is never split.
void psEsc(Str& out, const Sv& text);

// Fills the "%s" placeholders of a script template with the psEsc form of
// values, in order, in one pass: a value that itself holds "%s" stays as it
// is. Placeholders without a value stay; values without a placeholder are
// dropped.
Str fillScript(const Sv& tmpl, std::initializer_list<Sv> values);
