// Text pieces shared by the generated scripts and the composed messages.
#pragma once
#include <initializer_list>

#include "str.h"

// Fills the "%s" placeholders of tmpl with values, in order, in one pass:
// a value that itself holds "%s" stays as it is. Placeholders without a
// value stay; values without a placeholder are dropped.
Str fill(Sv tmpl, std::initializer_list<Sv> values);

// Decimal digits of n.
Str decimal(uint32_t n);
