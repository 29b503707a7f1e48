// Memory the programs allocate. On Windows it lives on the process heap; the
// native test build maps it onto malloc so the sanitizers can watch it.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Returns n bytes (n may be 0). Never returns null: exhaustion ends the process.
void* memAlloc(size_t n);
// Grows or shrinks a block from memAlloc (p may be null). Never returns null.
void* memRealloc(void* p, size_t n);
// Releases a block from memAlloc; null is allowed.
void memFree(void* p);
