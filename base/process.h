// Child processes: started from a full path with the parent's environment,
// the null device as standard input, output and error and as the only handle
// they inherit, no creation flags unless said otherwise.
#pragma once
#include "error.h"
#include "handle.h"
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
    Sv argv0;    // argument 0 as written; empty: the program's path
    // A console program gets no console window at all (CREATE_NO_WINDOW),
    // so that none can show or be closed under it.
    bool windowless = false;

    Launch(const Sv& program, const Args& args, const Sv& workDir) : program(program), args(args), workDir(workDir) {}
};

// Starts the child and returns once it exists. When process is given, it
// receives the child's process handle, the caller's to close; no other
// handle is kept. Fails with "chdir" and the folder
// when workDir cannot be read, else with "fork/exec" and the program when the
// system refuses to create the process.
Error start(const Launch& l, Handle* process = nullptr);

// Finds `name` by the program search, runs it with args and waits
// without a limit; argument 0 is `name` as written. Fails when it cannot be
// found ("exec") or started; nothing the child reports is read. In
// wait_win.cpp, apart from the start.
Error runToEnd(const Sv& name, const Args& args);

// runToEnd, with *program receiving the path run and *process the child's
// process handle, the caller's to close.
Error runToEnd(const Sv& name, const Args& args, Str* program, Handle* process);

// runToEnd, failing also when the exit code is not 0 ("exit", the program,
// the exit code). In run_win.cpp, apart from the wait.
Error run(const Sv& name, const Args& args);

// start for a program found by the program search, in workDir (empty: the
// parent's current folder), without a console window; argument 0 is `name`
// as written.
Error startHidden(const Sv& name, const Args& args, const Sv& workDir);
