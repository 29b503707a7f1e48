// run: the run to the end (wait_win.cpp) and the exit code, apart from it,
// since the link keeps every import of each object it takes.
#include "process.h"
#include "win.h"

Error run(const Sv& name, const Args& args) {
    Str program;
    Handle process;  // set when the run succeeds, and then closed here
    if (Error e = runToEnd(name, args, &program, &process)) return e;
    Error e;
    DWORD code;  // read only when the call succeeded
    if (!GetExitCodeProcess(process, &code))
        e = fail("wait", program, GetLastError());
    else if (code != 0)
        e = fail("exit", program, code);
    closeHandle(process);
    return e;
}
