// The run of a program to its end, apart from the start (process_win.cpp):
// the link keeps every import of each object it takes, so only the programs
// that wait for a child import the waiting calls.
#include "process.h"
#include "search.h"
#include "win.h"

namespace {

// Finds name, as *program, runs it and waits for its end; *process receives
// the child's process handle, the caller's to close.
Error runFound(const Sv& name, const Args& args, Str* program, Handle* process) {
    if (Error e = findProgram(name, program)) return e;
    Launch l(*program, args, Sv());
    l.argv0 = name;
    if (Error e = start(l, process)) return e;
    WaitForSingleObject(*process, INFINITE);
    return Error();
}

}  // namespace

Error run(const Sv& name, const Args& args) {
    Str program;
    Handle child = nullptr;
    if (Error e = runFound(name, args, &program, &child)) return e;
    KernelHandle process(child);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return fail("wait", program, GetLastError());
    if (code != 0) return fail("exit", program, code);
    return Error();
}

Error runToEnd(const Sv& name, const Args& args) {
    Str program;
    Handle child = nullptr;
    Error e = runFound(name, args, &program, &child);
    KernelHandle process(child);
    return e;
}
