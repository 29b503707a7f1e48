#include "messagebox.h"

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
    void** address;
};

HMODULE user32Handle;
void* messageBoxAddress;
const Library user32 = {"user32", &user32Handle};  // ".dll" is implied
const Entry messageBoxW = {"MessageBoxW", &user32, &messageBoxAddress};
INIT_ONCE bound;  // all zero is INIT_ONCE_STATIC_INIT

using MessageBoxFn = int(WINAPI*)(HWND, const wchar_t*, const wchar_t*, UINT);

// Loads the library of messageBoxW and finds the entry in it.
BOOL CALLBACK bind(INIT_ONCE*, void*, void**) {
    const Entry& e = messageBoxW;
    HMODULE& lib = *e.library->handle;
    lib = LoadLibraryExA(e.library->name, nullptr, dllSearch);
    if (!lib) return TRUE;
    *e.address = reinterpret_cast<void*>(GetProcAddress(lib, e.name));
    return TRUE;
}

// MessageBoxW's address, or null when it cannot be had. The system's
// one-time initialisation runs bind once per process, under its own lock: a
// second thread at the first box waits for it, and every later box reads
// what it published without the lock. One import, where a lock of our own
// took two.
void* resolveMessageBox() {
    InitOnceExecuteOnce(&bound, bind, nullptr, nullptr);
    return *messageBoxW.address;
}

}  // namespace

uint32_t messageBox(const Sv& caption, const Sv& text, uint32_t style) {
    // A text holding a NUL byte converts to null: the box shows nothing for it.
    U16 t = toUtf16(text);
    U16 c = toUtf16(caption);
    auto show = reinterpret_cast<MessageBoxFn>(resolveMessageBox());
    if (!show) ExitProcess(2);
    return static_cast<uint32_t>(show(nullptr, wideText(t), wideText(c), style));
}
