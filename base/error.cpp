#include "error.h"

// All zero, so that it needs no initialised data of its own.
Failure lastFailure = {nullptr, Sv(nullptr, 0), 0};

Error fail(const char* op, const Sv& path, uint32_t code) {
    lastFailure.op = op;
    lastFailure.path = path;
    lastFailure.code = code;
    Error e;
    e.failed_ = true;
    return e;
}
