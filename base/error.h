// Failures travel as values. An error is a flag; what failed is in the one
// record that the failing call fills: the operation, the path it worked on
// and the Windows error code read right after the failing call.
#pragma once
#include <stdint.h>

#include "str.h"

struct Failure {
    // The operation, named as the POSIX call that does its job is ("mkdir",
    // "open", "chdir", "fork/exec", "stat", ...): short words that read the
    // same whatever the language of the message around them.
    const char* op = nullptr;
    // A view, not a copy: texts are kept for the process's life (runtime.h), so
    // it stays readable. The one text written over after a failing call, the
    // program search's candidate, belongs to failures the search drops.
    Sv path;
    uint32_t code = 0;
};

// The latest failure of the process. Each failure writes over the one before,
// so an error is shown, or its code read, before the next call that can fail.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers): a declaration, zero until the first failure
extern Failure lastFailure;

// The outcome of an operation: nothing on success, else set, with the
// failure in lastFailure. Costs a flag to return, test or drop.
class Error {
public:
    Error() = default;

    explicit operator bool() const { return failed_; }
    // The failure; only for an error that is set.
    const Failure* operator->() const { return &lastFailure; }

private:
    friend Error fail(const char* op, const Sv& path, uint32_t code);
    bool failed_ = false;
};

// ERROR_FILE_NOT_FOUND, the code of a program or a carried file not found.
constexpr uint32_t errorFileNotFound = 2;

// Records the failure of op on path with the Windows code and returns a set error.
Error fail(const char* op, const Sv& path, uint32_t code);

// "<op> <path>: <description>", the form in which failures reach the user;
// composed only for a box that shows it (describe.cpp).
Str errorText(const Error& e);
