// Child processes: started from a full path with the parent's environment,
// the null device as standard input, output and error, no creation flags.
#pragma once
#include "error.h"
#include "str.h"

// The longest current folder a process can have, in UTF-16 units.
constexpr size_t maxWorkDir = 258;

// The arguments after argument 0, one element each: a named array, which
// keeps their constant parts in read-only data.
struct Args {
    const Sv* p = nullptr;
    size_t n = 0;
    constexpr Args() = default;
    template <size_t N>
    constexpr Args(const Sv (&a)[N]) : p(a), n(N) {}
};

struct Launch {
    Sv program;  // full path, used as the application name
    Args args;
    Sv workDir;  // empty: the parent's current folder
};

// Starts the child and returns once it exists; no handle is kept. Fails with
// "chdir" and the folder when workDir cannot be read, else with "fork/exec"
// and the program when the system refuses to create the process.
Error start(const Launch& l);

// Starts the child, waits for its end without a limit and returns its exit
// code in *exitCode.
Error startAndWait(const Launch& l, uint32_t* exitCode);

// "Run": finds `name` by the program search, runs it with args and waits
// without a limit. Fails when it cannot be found or started, or when its
// exit code is not 0.
Error run(const Sv& name, const Args& args);

// "Start" for a program found by the program search, in workDir (empty: the
// parent's current folder).
Error startFound(const Sv& name, const Args& args, const Sv& workDir);
