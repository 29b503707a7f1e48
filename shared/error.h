// Failures travel as values: the operation, the path it worked on and the
// Windows error code read right after the failing call.
#pragma once
#include <stdint.h>

#include "str.h"

struct Error {
    const char* op = nullptr;  // null: no error
    Str path;
    uint32_t code = 0;

    explicit operator bool() const { return op != nullptr; }
};

inline Error fail(const char* op, const Sv& path, uint32_t code) { return Error{op, Str(path), code}; }

// The system's description of a Windows error code: its message text with
// inserts ignored and trailing CR/LF removed, in US English where the system
// has it, else "winapi error #<code>". Provided by the platform layer.
Str describeError(uint32_t code);

// "<op> <path>: <description>", the form in which failures reach the user.
Str errorText(const Error& e);
