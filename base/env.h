// The process environment, read by name at the moment of use.
#pragma once
#include "str.h"

// The value of an environment variable; unset reads as empty. The name is
// matched without regard to case, as Windows does.
Str envGet(const Sv& name);

// Whether the variable is present at all (present and empty counts).
bool envHas(const Sv& name);
