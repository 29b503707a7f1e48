// The programs' own small run time: there is no C runtime, so the process
// entry and the memory (kept for the process's life, runtime.h) live here,
// and the few primitives that the compiler emits calls to in
// primitives_win.cpp.
#include <windows.h>

#include "runtime.h"

int main();

DWORD dllSearch;

// The process entry named by the linker: no command line or C runtime to
// set up, just the program and its exit status. Before anything else, DLLs
// loaded by bare name, those user32.dll loads included, are confined to
// system32: setup.exe runs from Downloads, where anyone can put a DLL beside
// it. Windows 7 without KB2533623 lacks the call and keeps its old search.
// kernel32.dll is loaded already, so naming it searches nothing.
extern "C" [[noreturn]] void entry() {
    using SetDirsFn = BOOL(WINAPI*)(DWORD);
    auto setDirs = reinterpret_cast<SetDirsFn>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryExA("kernel32", nullptr, 0), "SetDefaultDllDirectories")));
    if (setDirs) {
        setDirs(LOAD_LIBRARY_SEARCH_SYSTEM32);
        dllSearch = LOAD_LIBRARY_SEARCH_SYSTEM32;
    }
    ExitProcess(static_cast<UINT>(main()));
}

namespace {

[[noreturn]] void outOfMemory() {
    // Nothing sensible can follow a failed allocation of a few hundred bytes.
    ExitProcess(ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace

void* memAlloc(size_t n) {
    void* p = HeapAlloc(GetProcessHeap(), 0, n ? n : 1);
    if (!p) outOfMemory();
    return p;
}
