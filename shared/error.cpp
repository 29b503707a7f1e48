#include "error.h"

#include <new>

#include "platform.h"

Error fail(const char* op, const Sv& path, uint32_t code) {
    Error e;
    e.f_ = new (memAlloc(sizeof(Failure))) Failure{op, Str(path), code};
    return e;
}

Str errorText(const Error& e) {
    return cat(Sv::ofCString(e->op), " ", e->path, ": ", describeError(e->code));
}
