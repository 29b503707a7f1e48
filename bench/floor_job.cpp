// The floors' two shared steps. No C runtime: state is static, so the compiler
// needs neither a stack probe nor memset.
#include "floor_job.h"

namespace {

// The null device and the attribute list that makes it the one handle a child
// inherits, set up once for all children.
HANDLE nullDevice;
alignas(8) unsigned char attributeRoom[128];
STARTUPINFOEXW startup;
PROCESS_INFORMATION started;

bool prepareStartup() {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    nullDevice = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                             OPEN_EXISTING, 0, nullptr);
    if (nullDevice == INVALID_HANDLE_VALUE) return false;
    auto list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeRoom);
    SIZE_T size = sizeof attributeRoom;
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = startup.StartupInfo.hStdOutput = startup.StartupInfo.hStdError = nullDevice;
    startup.lpAttributeList = list;
    return InitializeProcThreadAttributeList(list, 1, 0, &size) &&
           UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &nullDevice, sizeof nullDevice,
                                     nullptr, nullptr);
}

using MessageBoxFn = int(WINAPI*)(HWND, const wchar_t*, const wchar_t*, UINT);
HMODULE user32;  // kept for the process's life, as ours keep it
MessageBoxFn messageBox;

}  // namespace

bool startChild(const FloorChild& c, DWORD flags, bool wait) {
    if (!nullDevice && !prepareStartup()) return false;
    if (!CreateProcessW(c.app, c.line, nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT | flags, nullptr, c.dir,
                        &startup.StartupInfo, &started))
        return false;
    DWORD code = 0;
    bool ok = !wait || (WaitForSingleObject(started.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(started.hProcess, &code) && code == 0);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return ok;
}

int showBox(const wchar_t* caption, const wchar_t* text, UINT style) {
    if (!messageBox) {
        if (!user32) user32 = LoadLibraryExA("user32", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (user32)
            messageBox = reinterpret_cast<MessageBoxFn>(reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")));
        if (!messageBox) return 0;
    }
    return messageBox(nullptr, text, caption, style);
}
