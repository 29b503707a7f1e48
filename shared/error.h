// Failures travel as values: the operation, the path it worked on and the
// Windows error code read right after the failing call.
#pragma once
#include <stdint.h>

#include "str.h"

struct Failure {
    const char* op;
    Str path;
    uint32_t code;
};

// The outcome of an operation: nothing on success, else its failure, kept
// for the process's life (mem.h). A single pointer, so that success costs
// nothing to return, test or drop.
class Error {
public:
    Error() = default;

    explicit operator bool() const { return f_ != nullptr; }
    // The failure; only for an error that is set.
    const Failure* operator->() const { return f_; }

private:
    friend Error fail(const char* op, const Sv& path, uint32_t code);
    Failure* f_ = nullptr;
};

// The failure of op on path with the Windows code.
Error fail(const char* op, const Sv& path, uint32_t code);

// "<op> <path>: <description>", the form in which failures reach the user.
Str errorText(const Error& e);
