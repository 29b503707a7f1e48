// The platform pieces the portable code needs, for the native test build:
// memory from malloc (so the sanitizers see every block) and a stand-in for
// the system's error descriptions.
#include <stdio.h>
#include <stdlib.h>

#include "mem.h"
#include "platform.h"

void* memAlloc(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) abort();
    return p;
}

void* memRealloc(void* p, size_t n) {
    void* q = realloc(p, n ? n : 1);
    if (!q) abort();
    return q;
}

void memFree(void* p) { free(p); }

Str describeError(uint32_t code) {
    char buf[32];
    snprintf(buf, sizeof buf, "description of %u", code);
    return Str(Sv::ofCString(buf));
}
