#include "env.h"

#include "win.h"

Str envGet(const Sv& name) {
    U16 n = toUtf16(name);
    DWORD size = 256;
    for (;;) {
        U16 buf(size);
        DWORD got = GetEnvironmentVariableW(wideText(n), reinterpret_cast<wchar_t*>(buf.data()), size);
        // got is 0 when the variable is unset or empty: the empty text.
        if (got < size) return fromUtf16(buf.ptr(), got);
        size = got;  // too small: got is the size needed, terminator included
    }
}

bool envHas(const Sv& name) {
    U16 n = toUtf16(name);
    wchar_t one[1];
    SetLastError(0);
    GetEnvironmentVariableW(wideText(n), one, 1);
    return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}
