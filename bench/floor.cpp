// The floor for the launcher's figure: a program that does nothing but start
// the chrome.exe double under %PROGRAMFILES%\Google\Chrome\Application and end.
// No C runtime, an entry point of its own, kernel32.dll alone.
// Built by bench/CMakeLists.txt, its entry floorEntry.
#include <windows.h>

#include "floor_start.h"

namespace {

const wchar_t tail[] = L"\\Google\\Chrome\\Application\\chrome.exe";

// Static, so that the compiler needs neither a stack probe nor memset.
wchar_t path[MAX_PATH + sizeof tail / sizeof tail[0]];
STARTUPINFOW startup;
PROCESS_INFORMATION child;

}  // namespace

extern "C" void floorEntry() {
    floorRestrictSearch();
    DWORD n = GetEnvironmentVariableW(L"PROGRAMFILES", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) ExitProcess(1);
    for (const wchar_t* t = tail; *t; ++t) path[n++] = *t;
    path[n] = 0;
    startup.cb = sizeof startup;
    if (!CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) ExitProcess(2);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    ExitProcess(0);
}
