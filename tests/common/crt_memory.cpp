// The product's memory call (base/runtime.h) on the C runtime's malloc, for the
// Windows test tools that link its portable pieces with a C runtime. Like the
// programs' own, it never gives a block back.
#include <stdlib.h>

#include "runtime.h"

void* memAlloc(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) abort();
    return p;
}
