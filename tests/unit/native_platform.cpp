// The platform pieces the portable code needs, for the native test build:
// memory from malloc, one block per call so that the sanitizers see each
// one, and a stand-in for the system's error descriptions.
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "runtime.h"
#include "native_memory.h"
#include "platform.h"

namespace {

// Every block stays reachable from here, as memory kept for the process's
// life is: the leak check at exit has nothing to report. The list itself is
// never destroyed, so it is still there when that check runs.
std::vector<void*>& blocks() {
    static std::vector<void*>& held = *new std::vector<void*>;
    return held;
}
size_t handedOut = 0;

}  // namespace

void* memAlloc(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) abort();
    blocks().push_back(p);
    handedOut += n;
    return p;
}

size_t memHandedOut() { return handedOut; }

void memReleaseAll() {
    for (void* p : blocks()) free(p);
    blocks().clear();
}

Str describeError(uint32_t code) {
    char buf[32];
    snprintf(buf, sizeof buf, "description of %u", code);
    return Str(Sv::ofCString(buf));
}
