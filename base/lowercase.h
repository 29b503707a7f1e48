// Lower-casing by the simple (one character to one character) mapping of the
// Unicode data, for comparing paths without regard to case.
#pragma once
#include <stdint.h>

#include "str.h"

// The simple lower-case mapping of cp; cp itself when it has none (also for
// values that are no code point at all).
uint32_t lowerChar(uint32_t cp);

// utf8 with each character replaced by its simple lower-case mapping. Bytes
// that do not form a valid UTF-8 sequence (utf.h; overlong forms and values
// above U+10FFFF included) are copied unchanged; an encoded lone surrogate,
// which is valid there, has no mapping and stays as it is too.
Str lowerCase(const Sv& utf8);
