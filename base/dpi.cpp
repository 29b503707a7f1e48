#include "dpi.h"

#include <stdint.h>

void declareDpiAware(DpiLookup lookup) {
    // BOOL is int; on x64 Windows the system's calling convention is the default one.
    using ContextFn = int (*)(void*);
    using AwareFn = int (*)();
    auto context = reinterpret_cast<ContextFn>(lookup("SetProcessDpiAwarenessContext"));
    // Without a manifest the system would scale the boxes as bitmaps, blurred.
    if (context && context(reinterpret_cast<void*>(intptr_t(-4)))) return;  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    auto aware = reinterpret_cast<AwareFn>(lookup("SetProcessDPIAware"));
    if (aware) aware();
}
