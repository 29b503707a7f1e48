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

// The child gets the null device as its three standard handles, and an
// attribute list makes it the one handle the child inherits: without it the
// child would get every inheritable handle of ours, among them the standard
// handles we were given, and a reader of our output would wait for the last
// of our descendants. One function, so that the create's handles are closed
// where they are filled. dir null: the parent's current folder.
Error startIn(const Launch& l, const char16_t* dir, Handle* process) {
    U16 line = toUtf16(commandLine(l.argv0.empty() ? l.program : l.argv0, l.args.p, l.args.n));
    const wchar_t* app = fsPath(l.program);  // no other fsPath call before the create
    FileHandle null = openNull();
    if (!null.valid()) return fail("fork/exec", l.program, GetLastError());
    HANDLE inherited = null.get();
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
    // One deletion of the list and one failure for both calls: the code is
    // the failing call's, read before the deletion.
    PROCESS_INFORMATION pi;  // read only when the create succeeded
    BOOL ok = UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &inherited, sizeof inherited,
                                        nullptr, nullptr) &&
              CreateProcessW(app, const_cast<wchar_t*>(wideText(line)), nullptr, nullptr, TRUE, flags, nullptr,
                             reinterpret_cast<const wchar_t*>(dir), &si.StartupInfo, &pi);
    DWORD code = ok ? 0 : GetLastError();
    DeleteProcThreadAttributeList(list);
    if (!ok) return fail("fork/exec", l.program, code);
    closeHandle(pi.hThread);
    if (process)
        *process = pi.hProcess;
    else
        closeHandle(pi.hProcess);
    return Error();
}

// The folder must exist and, whatever the folder's own length, be no longer
// than maxWorkDir; said here rather than left to CreateProcessW. *dir
// receives it in UTF-16.
Error checkWorkDir(const Sv& workDir, const char16_t** dir) {
    U16 u = toUtf16(workDir);
    *dir = u.ptr();
    bool folder;  // unread: the status alone decides
    DWORD code = ERROR_FILENAME_EXCED_RANGE;
    if (Error e = fileStatus(workDir, &folder))
        code = e->code;
    else if (u.size() <= maxWorkDir)
        code = 0;
    if (code) return fail("chdir", workDir, code);
    return Error();
}

}  // namespace

Error start(const Launch& l, Handle* process) {
    const char16_t* dir = nullptr;  // the parent's current folder
    if (!l.workDir.empty())
        if (Error e = checkWorkDir(l.workDir, &dir)) return e;
    return startIn(l, dir, process);
}

Error startHidden(const Sv& name, const Args& args, const Sv& workDir) {
    Str program;
    if (Error e = findProgram(name, &program)) return e;
    Launch l(program, args, workDir);
    l.argv0 = name;
    l.windowless = true;
    return start(l);
}
