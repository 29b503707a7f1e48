#include "path.h"

#include "win.h"

namespace {

// A block of UTF-16 units that is filled again on every call, growing only
// when a text needs more room than it has (runtime.h).
struct Units {
    char16_t* p = nullptr;
    size_t room = 0;
    // The block, with room for at least n units (n > 0: never null).
    char16_t* atLeast(size_t n) {
        if (n > room) p = static_cast<char16_t*>(memAlloc(n * sizeof(char16_t))), room = n;
        return p;
    }
};

// fsPath's two buffers, the path as written and its full path. Every call
// reuses them, so that thousands of calls (the probes of the program search)
// take no more memory than one; what a call returns lasts until the next one.
Units plainPath, fullPath;

wchar_t* wide(char16_t* units) { return reinterpret_cast<wchar_t*>(units); }
const wchar_t* wide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }

// path in UTF-16 in plainPath, or null when it holds a NUL byte.
const wchar_t* asWritten(const Sv& path) {
    if (path.find(0) < path.n) return nullptr;
    char16_t* plain = plainPath.atLeast(path.n + 1);
    toUtf16At(path, plain);
    return wide(plain);
}

// The full path of plain as the system resolves it, `room` units into
// fullPath so that a prefix can be put in front; its length, or 0 when the
// system cannot resolve it.
size_t resolve(const wchar_t* plain, size_t room) {
    DWORD need = GetFullPathNameW(plain, 0, nullptr, nullptr);
    if (need == 0) return 0;
    DWORD got = GetFullPathNameW(plain, need, wide(fullPath.atLeast(room + need) + room), nullptr);
    return got < need ? got : 0;
}

}  // namespace

const wchar_t* fsPath(const Sv& path, FileCall call) {
    const wchar_t* plain = asWritten(path);
    size_t full = plain ? resolve(plain, extendedRoom) : 0;
    return wide(callPath(reinterpret_cast<const char16_t*>(plain), fullPath.p, full, callLimit(call)));
}

Str absolutePath(const Sv& path) {
    if (pathIsAbs(path)) return Str(path);
    const wchar_t* plain = asWritten(path);
    size_t full = plain ? resolve(plain, 0) : 0;
    if (!full) return Str(path);
    return fromUtf16(fullPath.p, full);
}
