// How a Windows error code is described: the system's message text, in US
// English where it has one, else in its default language, less the line
// breaks it ends with; "winapi error #<code>" where it has none.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "str.h"

constexpr uint32_t languageUsEnglish = 0x409;
constexpr uint32_t languageDefault = 0;  // the system's own choice
constexpr size_t descriptionRoom = 512;  // UTF-16 units

// The description of code, by the rule above.
Str describeError(uint32_t code);

// The system's read: writes the message text of code in language into buf
// (at most room units, inserts ignored; FormatMessageW) and returns its
// length, or 0 when the system has none there.
size_t systemMessage(uint32_t code, uint32_t language, char16_t* buf, size_t room);
