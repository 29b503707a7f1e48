// The whole-file write.
#pragma once
#include <stddef.h>

#include "error.h"
#include "str.h"

// Writes a whole file: one open that creates it or truncates it (write
// access only, shared for reading and writing, normal attribute), all bytes,
// the close; failures are "open", "write" and "close" with the path.
Error writeWhole(const Sv& path, const void* data, size_t size);
