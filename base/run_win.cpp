// run: the run to the end (wait_win.cpp) and the exit code, apart from it,
// since the link keeps every import of each object it takes.
#include "process.h"
#include "win.h"

Error run(const Sv& name, const Args& args) {
    Str program;
    Handle child = nullptr;
    if (Error e = runToEnd(name, args, &program, &child)) return e;
    KernelHandle process(child);
    DWORD code;  // read only when the call succeeded
    if (!GetExitCodeProcess(process.get(), &code)) return fail("wait", program, GetLastError());
    if (code != 0) return fail("exit", program, code);
    return Error();
}
