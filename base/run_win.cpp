// The run of a program to its end, apart from the start (process_win.cpp):
// the link keeps every import of each object it takes, so only the programs
// that wait for a child import the waiting calls.
#include "process.h"
#include "search.h"
#include "win.h"

Error run(const Sv& name, const Args& args) {
    Str program;
    if (Error e = findProgram(name, &program)) return e;
    Launch l(program, args, Sv());
    l.argv0 = name;
    Handle child = nullptr;
    if (Error e = start(l, &child)) return e;
    KernelHandle process(child);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return fail("wait", program, GetLastError());
    if (code != 0) return fail("exit", program, code);
    return Error();
}
