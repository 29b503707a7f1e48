#include "process.h"

#include "cmdline.h"
#include "search.h"
#include "status.h"
#include "win.h"

namespace {

// The null device, inheritable, open for reading and writing: the child's
// three standard handles.
FileHandle openNull() {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    return FileHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                  OPEN_EXISTING, 0, nullptr));
}

// Room for a one-attribute list: 48 bytes on x64 today; the system says
// when it needs more, and then the start fails rather than leak handles.
constexpr size_t attributeRoom = 128;

// Creates the child and, when exitCode is given, waits for its end and
// reads its exit code; its handles are closed here either way.
Error create(const Launch& l, uint32_t* exitCode) {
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
    U16 line = toUtf16(commandLine(l.name.empty() ? l.program : l.name, l.args.p, l.args.n));
    const wchar_t* app = fsPath(l.program);  // no other fsPath call before the create
    FileHandle null = openNull();
    if (!null.valid()) return fail("fork/exec", l.program, GetLastError());
    HANDLE inherited = null.get();

    // The null device is the one handle the child inherits: without the
    // list it would get every inheritable handle of ours, among them the
    // standard handles we were given, and a reader of our output would wait
    // for the last of our descendants.
    alignas(8) unsigned char room[attributeRoom];
    auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(room);
    SIZE_T size = sizeof room;
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return fail("fork/exec", l.program, GetLastError());
    STARTUPINFOEXW si = {};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = si.StartupInfo.hStdOutput = si.StartupInfo.hStdError = inherited;
    si.lpAttributeList = list;
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | (l.windowless ? CREATE_NO_WINDOW : 0);
    PROCESS_INFORMATION pi = {};
    BOOL ok = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited, sizeof inherited,
                                        nullptr, nullptr) &&
              CreateProcessW(app, const_cast<wchar_t*>(wideText(line)), nullptr, nullptr, TRUE, flags, nullptr,
                             l.workDir.empty() ? nullptr : wideText(dir), &si.StartupInfo, &pi);
    DWORD code = ok ? 0 : GetLastError();
    DeleteProcThreadAttributeList(list);
    if (!ok) return fail("fork/exec", l.program, code);
    KernelHandle thread(pi.hThread), process(pi.hProcess);
    if (!exitCode) return Error();
    WaitForSingleObject(process.get(), INFINITE);
    if (!GetExitCodeProcess(process.get(), &code)) return fail("wait", l.program, GetLastError());
    *exitCode = code;
    return Error();
}

}  // namespace

Error start(const Launch& l) { return create(l, nullptr); }

Error startAndWait(const Launch& l, uint32_t* exitCode) { return create(l, exitCode); }

Error run(const Sv& name, const Args& args) {
    Str program;
    if (Error e = findProgram(name, &program)) return e;
    uint32_t code = 0;
    if (Error e = startAndWait({program, args, Sv(), name}, &code)) return e;
    if (code != 0) return fail("exit", program, code);
    return Error();
}

Error startHidden(const Sv& name, const Args& args, const Sv& workDir) {
    Str program;
    if (Error e = findProgram(name, &program)) return e;
    return start({program, args, workDir, name, true});
}
