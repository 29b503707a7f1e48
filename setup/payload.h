// What the setup carries and where each carried file goes.
#pragma once
#include "error.h"
#include "str.h"

// Reads the whole file `name` from the setup's payload store and writes it
// to target as one whole-file write.
Error writeEmbedded(const Sv& name, const Sv& target);
