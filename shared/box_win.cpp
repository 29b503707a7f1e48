#include "box.h"

#include "win.h"

namespace {

// The binding to MessageBoxW: two records, named but unresolved until the
// first box. Plain aggregates, so they need no constructor at start-up.
struct Library {
    const char* name;
    HMODULE handle;
};
struct Entry {
    const char* name;
    Library* library;
    void* address;  // published with release order once found
};

Library user32 = {"user32.dll", nullptr};
Entry messageBoxW = {"MessageBoxW", &user32, nullptr};
SRWLOCK bindLock = SRWLOCK_INIT;

using MessageBoxFn = int(WINAPI*)(HWND, const wchar_t*, const wchar_t*, UINT);

void* resolve(Entry& e) {
    void* f = __atomic_load_n(&e.address, __ATOMIC_ACQUIRE);
    if (f) return f;
    AcquireSRWLockExclusive(&bindLock);
    f = e.address;
    if (!f) {
        if (!e.library->handle) e.library->handle = LoadLibraryA(e.library->name);
        if (e.library->handle) f = reinterpret_cast<void*>(GetProcAddress(e.library->handle, e.name));
        if (f) __atomic_store_n(&e.address, f, __ATOMIC_RELEASE);
    }
    ReleaseSRWLockExclusive(&bindLock);
    return f;
}

}  // namespace

U16 ptr(Sv text) { return toUtf16(text); }

uint32_t box(Sv caption, Sv text, uint32_t style) {
    U16 t = ptr(text);
    U16 c = ptr(caption);
    auto show = reinterpret_cast<MessageBoxFn>(resolve(messageBoxW));
    if (!show) ExitProcess(2);
    return static_cast<uint32_t>(show(nullptr, w(t), w(c), style));
}
