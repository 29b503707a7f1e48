// The wait for a child's end, apart from the start (process_win.cpp) and
// from the exit code (run_win.cpp): the link keeps every import of each
// object it takes, so only the programs that wait for a child import the
// wait, and only those that read an exit code import that call.
#include "process.h"
#include "search.h"
#include "win.h"

Error runToEnd(const Sv& name, const Args& args, Str* program, Handle* process) {
    if (Error e = findProgram(name, program)) return e;
    Launch l(*program, args, Sv());
    l.argv0 = name;
    if (Error e = start(l, process)) return e;
    WaitForSingleObject(*process, INFINITE);
    return Error();
}

Error runToEnd(const Sv& name, const Args& args) {
    Str program;
    Handle child = nullptr;
    Error e = runToEnd(name, args, &program, &child);
    KernelHandle process(child);
    return e;
}
