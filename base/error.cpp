#include "error.h"

#include "describe.h"

// All zero, so that it needs no initialised data of its own.
Failure lastFailure = {nullptr, Sv(nullptr, 0), 0};

Error fail(const char* op, const Sv& path, uint32_t code) {
    lastFailure = {op, path, code};
    Error e;
    e.failed_ = true;
    return e;
}

Str errorText(const Error& e) {
    Str text(Sv::ofCString(e->op));
    text.add(' ').add(e->path).add(": ").add(describeError(e->code));
    return text;
}
