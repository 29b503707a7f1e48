// Memory the programs allocate. On Windows it comes from the process heap;
// the native test build maps it onto malloc so the sanitizers can watch it.
//
// The rule: memory is kept for the process's whole life. Each program runs
// once for milliseconds and allocates a few kilobytes, so nothing is ever
// given back, and the text and array types need no destructors. What runs
// an unbounded number of times (the probes of the program search) reuses
// one buffer instead of asking for a new one, so the total stays bounded.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Returns n bytes (n may be 0), kept until the process ends. Never returns
// null: exhaustion ends the process.
void* memAlloc(size_t n);
