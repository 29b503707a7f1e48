// Text pieces shared by the generated scripts and the composed messages.
#pragma once
#include <initializer_list>

#include "str.h"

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

// Decimal digits of n.
Str decimal(uint32_t n);
