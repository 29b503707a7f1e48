#include "process.h"

#include "cmdline.h"
#include "platform.h"
#include "search.h"
#include "win.h"

namespace {

// The null device, inheritable, open for reading and writing: the child's
// three standard handles.
FileHandle openNull() {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return FileHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                  OPEN_EXISTING, 0, nullptr));
}

Error create(const Launch& l, PROCESS_INFORMATION* pi) {
    U16 dir = toUtf16(l.workDir);
    if (!l.workDir.empty()) {
        // A process's current folder cannot be longer than maxWorkDir,
        // whatever the folder's own length; say so rather than leave it to
        // CreateProcessW.
        DWORD code = 0;
        bool folder = false;
        if (Error e = fileStatus(l.workDir, &folder)) code = e->code;
        else if (dir.size() > maxWorkDir) code = ERROR_FILENAME_EXCED_RANGE;
        if (code) return fail("chdir", l.workDir, code);
    }
    U16 line = toUtf16(commandLine(l.program, l.args.p, l.args.n));
    U16 app = fsPath(l.program);
    FileHandle null = openNull();

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = null.get();
    BOOL ok = CreateProcessW(w(app), const_cast<wchar_t*>(w(line)), nullptr, nullptr, TRUE, 0, nullptr,
                             l.workDir.empty() ? nullptr : w(dir), &si, pi);
    if (!ok) return fail("fork/exec", l.program, GetLastError());
    CloseHandle(pi->hThread);
    return Error();
}

}  // namespace

Error start(const Launch& l) {
    PROCESS_INFORMATION pi = {};
    Error e = create(l, &pi);
    if (!e) CloseHandle(pi.hProcess);
    return e;
}

Error startAndWait(const Launch& l, uint32_t* exitCode) {
    PROCESS_INFORMATION pi;
    Error e = create(l, &pi);
    if (e) return e;
    KernelHandle process(pi.hProcess);
    DWORD code = 0;
    WaitForSingleObject(process.get(), INFINITE);
    if (!GetExitCodeProcess(process.get(), &code)) return fail("wait", l.program, GetLastError());
    *exitCode = code;
    return Error();
}

Error run(const Sv& name, const Args& args) {
    Str program;
    if (Error e = findProgram(systemSearch(), name, &program)) return e;
    uint32_t code = 0;
    if (Error e = startAndWait({program, args, Sv()}, &code)) return e;
    if (code != 0) return fail("exit", program, code);
    return Error();
}

Error startFound(const Sv& name, const Args& args, const Sv& workDir) {
    Str program;
    if (Error e = findProgram(systemSearch(), name, &program)) return e;
    return start({program, args, workDir});
}
