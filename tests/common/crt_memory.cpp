// The product's memory calls (shared/mem.h) on the C runtime's malloc, for
// the builds that link its portable pieces with a C runtime: the native unit
// tests (where the sanitizers then see every block) and the Windows test
// tools.
#include <stdlib.h>

#include "mem.h"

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
