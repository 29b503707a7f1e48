// The programs' own small run time: there is no C runtime, so the process
// entry, the memory (kept for the process's life, runtime.h) and the few
// primitives that the compiler emits calls to live here.
#include <windows.h>

#include "runtime.h"

int main();

// GCC calls __main from main to run static constructors. The programs have
// none, so there is nothing to do. Calls to this and to the primitives below
// are made by the compiler itself, so link-time optimisation must keep them
// ("used").
extern "C" __attribute__((used)) void __main() {}  // NOLINT(bugprone-reserved-identifier): the name is GCC's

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

// The compiler turns struct copies and clears into calls to these four, and
// the build keeps it from turning these loops back into calls to themselves.
extern "C" {

// Our parameter names, not string.h's reserved ones.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
__attribute__((used)) void* memcpy(void* dst, const void* src, size_t n) {
    auto d = static_cast<unsigned char*>(dst);
    auto s = static_cast<const unsigned char*>(src);
    while (n--) *d++ = *s++;
    return dst;
}

__attribute__((used)) void* memmove(void* dst, const void* src, size_t n) {
    auto d = static_cast<unsigned char*>(dst);
    auto s = static_cast<const unsigned char*>(src);
    if (d < s) {
        while (n--) *d++ = *s++;
    } else {
        while (n--) d[n] = s[n];
    }
    return dst;
}

__attribute__((used)) void* memset(void* dst, int c, size_t n) {
    auto d = static_cast<unsigned char*>(dst);
    while (n--) *d++ = static_cast<unsigned char>(c);
    return dst;
}

__attribute__((used)) int memcmp(const void* a, const void* b, size_t n) {
    auto x = static_cast<const unsigned char*>(a);
    auto y = static_cast<const unsigned char*>(b);
    for (; n; n--, x++, y++)
        if (*x != *y) return *x - *y;
    return 0;
}

__attribute__((used)) size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

}  // extern "C"
