#include "box.h"

#include "dpi.h"
#include "win.h"

namespace {

// The binding to MessageBoxW: a library record and an entry record, named
// but unresolved until the first box. The records are constants and their
// slots start out zero, so nothing runs (or is written) at start-up.
struct Library {
    const char* name;
    HMODULE* handle;
};
struct Entry {
    const char* name;
    const Library* library;
    void** address;  // published with release order once found
};

HMODULE user32Handle;
void* messageBoxAddress;
const Library user32 = {"user32", &user32Handle};  // ".dll" is implied
const Entry messageBoxW = {"MessageBoxW", &user32, &messageBoxAddress};
SRWLOCK bindLock;  // all zero is SRWLOCK_INIT

using MessageBoxFn = int(WINAPI*)(HWND, const wchar_t*, const wchar_t*, UINT);

void* user32Function(const char* name) { return reinterpret_cast<void*>(GetProcAddress(user32Handle, name)); }

void* resolve(const Entry& e) {
    void* f = __atomic_load_n(e.address, __ATOMIC_ACQUIRE);
    if (f) return f;
    AcquireSRWLockExclusive(&bindLock);
    f = *e.address;
    if (!f) {
        HMODULE& lib = *e.library->handle;
        if (!lib) {
            lib = LoadLibraryExA(e.library->name, nullptr, dllSearch);
            // The one library is user32.dll; the awareness goes before its first window.
            if (lib) declareDpiAware(user32Function);
        }
        if (lib) f = reinterpret_cast<void*>(GetProcAddress(lib, e.name));
        if (f) __atomic_store_n(e.address, f, __ATOMIC_RELEASE);
    }
    ReleaseSRWLockExclusive(&bindLock);
    return f;
}

}  // namespace

U16 ptr(const Sv& text) { return toUtf16(text); }

uint32_t box(const Sv& caption, const Sv& text, uint32_t style) {
    U16 t = ptr(text);
    U16 c = ptr(caption);
    auto show = reinterpret_cast<MessageBoxFn>(resolve(messageBoxW));
    if (!show) ExitProcess(2);
    return static_cast<uint32_t>(show(nullptr, wideText(t), wideText(c), style));
}
