#include "error.h"

// All zero, so that it needs no initialised data of its own.
Failure lastFailure = {nullptr, Sv(nullptr, 0), 0};

// Kept out of line, as every failing path calls it; field by field, since
// the record assigned whole is first built on the stack.
[[gnu::noinline]] Error fail(const char* op, const Sv& path, uint32_t code) {
    lastFailure.op = op;
    lastFailure.path = path;
    lastFailure.code = code;
    Error e;
    e.failed_ = true;
    return e;
}
