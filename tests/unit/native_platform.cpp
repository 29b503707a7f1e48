// The platform piece the portable code needs for the native test build
// beside its memory (tests/common/crt_memory.cpp): a stand-in for the
// system's error descriptions.
#include <stdio.h>

#include "platform.h"

Str describeError(uint32_t code) {
    char buf[32];
    snprintf(buf, sizeof buf, "description of %u", code);
    return Str(Sv::ofCString(buf));
}
